// ZorIZProfileHost: what a player profile needs of the game application; the default answers.
#include "game/ZorIZProfileHost.h"

#include "game/ZorIZFactory.h"

IxoFactory* ZorIZProfileHost::gameFactory()
{
    return ZorIZFactory::cInstance;
}
