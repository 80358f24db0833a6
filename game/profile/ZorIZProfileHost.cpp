// ZorIZProfileHost: what a player profile needs of the game application; the default answers.
#include "game/profile/ZorIZProfileHost.h"

#include "game/factory/ZorIZFactory.h"

IxoFactory* ZorIZProfileHost::gameFactory()
{
    return ZorIZFactory::cInstance;
}
