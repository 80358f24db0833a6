// ZorIZTypeNames: the type names of the game's entities and screens, registered by each module.
#pragma once

#include "engine/core/IxoTypeId.h"

#include <cstdint>

// Every module of the game's entities and screens includes this header and so registers, while
// the program's static objects are made, each type name it uses, keeping the answer in a constant
// of its own. Repeats answer the existing identifier, so the first module to run gives the names
// their identifiers in this order. Nothing depends on the values.
namespace {

[[maybe_unused]] const int32_t kTypeIxoQuadStripEntity      = registerTypeId("kIxoQuadStripEntity");
[[maybe_unused]] const int32_t kTypeKorPloFXHardDropTrail   = registerTypeId("KorPloFXHardDropTrail");
[[maybe_unused]] const int32_t kTypeKorPloFXPlomirinoEcho   = registerTypeId("kKorPloFXPlomirinoEcho");
[[maybe_unused]] const int32_t kTypeKorPloFXHoldEcho        = registerTypeId("kKorPloFXHoldEcho");
[[maybe_unused]] const int32_t kTypeKorPloFXHoldTrail       = registerTypeId("KorPloFXHoldTrail");
[[maybe_unused]] const int32_t kTypeKorPloFXNextEcho        = registerTypeId("kKorPloFXNextEcho");
[[maybe_unused]] const int32_t kTypeKorPloFXPieceLockEcho   = registerTypeId("kKorPloFXPieceLockEcho");
[[maybe_unused]] const int32_t kTypeKorPloFXPlayerPieceEcho = registerTypeId("kKorPloFXPlayerPieceEcho");
[[maybe_unused]] const int32_t kTypeIxoFramesEntity         = registerTypeId("kIxoFramesEntity");
[[maybe_unused]] const int32_t kTypeKorPloHoldEntity        = registerTypeId("kKorPloHoldEntity");
[[maybe_unused]] const int32_t kTypeKorPloNext1Entity       = registerTypeId("kKorPloNext1Entity");
[[maybe_unused]] const int32_t kTypeKorPloNext2Entity       = registerTypeId("kKorPloNext2Entity");
[[maybe_unused]] const int32_t kTypeKorPloPlayfieldEntity   = registerTypeId("kKorPloPlayfieldEntity");
[[maybe_unused]] const int32_t kTypeIxoQuadEntity           = registerTypeId("kIxoQuadEntity");
[[maybe_unused]] const int32_t kTypeIxoUIEntity             = registerTypeId("kIxoUIEntity");
[[maybe_unused]] const int32_t kTypeIxoStringEntity         = registerTypeId("kIxoStringEntity");
[[maybe_unused]] const int32_t kTypeIxoClockEntity          = registerTypeId("kIxoClockEntity");
[[maybe_unused]] const int32_t kTypeIxoNumberEntity         = registerTypeId("kIxoNumberEntity");
[[maybe_unused]] const int32_t kTypeIxoTimeBarEntity        = registerTypeId("kIxoTimeBarEntity");
[[maybe_unused]] const int32_t kTypeIxoButtonEntity         = registerTypeId("kIxoButtonEntity");
[[maybe_unused]] const int32_t kTypeIxoUITextEntry          = registerTypeId("kIxoUITextEntry");
[[maybe_unused]] const int32_t kTypeZorIZSpinnerEntity      = registerTypeId("kZorIZSpinnerEntity");
[[maybe_unused]] const int32_t kTypeZorIZHandlerBase        = registerTypeId("kZorIZHandlerBase");
[[maybe_unused]] const int32_t kTypeZorIZHandlerBG          = registerTypeId("kZorIZHandlerBG");
[[maybe_unused]] const int32_t kTypeZorIZHandlerSplash      = registerTypeId("kZorIZHandlerSplash");
[[maybe_unused]] const int32_t kTypeZorIZHandlerGame        = registerTypeId("kZorIZHandlerGame");
[[maybe_unused]] const int32_t kTypeZorIZHandlerLogin2      = registerTypeId("kZorIZHandlerLogin2");
[[maybe_unused]] const int32_t kTypeZorIZHandlerPaused      = registerTypeId("kZorIZHandlerPaused");
[[maybe_unused]] const int32_t kTypeZorIZHandlerGameOver    = registerTypeId("kZorIZHandlerGameOver");
[[maybe_unused]] const int32_t kTypeZorIZHandlerNewVersion  = registerTypeId("kZorIZHandlerNewVersion");

} // namespace
