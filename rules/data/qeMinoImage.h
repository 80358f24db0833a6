// qeMinoImage: the media handle that mino images and the game data's media name are prepared into.
#pragma once

// The game client draws and sounds by its own resource lists, so a handle only accepts the name.
class qeMinoImage {
public:
    virtual ~qeMinoImage() = default;

    virtual bool prepare(const char* /*name*/, void* /*context*/) { return true; }
};
