#pragma once
// The texture set: one seven-layer texture per texture group of the working model.
//
// Process-wide; the user-interface thread creates, resets and frees it, a bake worker writes the
// layers' pixels and use flags while the modal progress dialog blocks the user interface.
#include <memory>
#include <vector>

#include "imaging/texture_layer.h"
#include "platform/color.h"

using TTextures = std::vector<std::unique_ptr<TTxClass>>;

// Entry g is the texture of texture group g. Only entries below TxCount are valid; after TxFree
// they are null.
extern TTextures Textures;
extern int TxCount;
// Texture g is created over TxBkColors[g & 1] (both opaque white).
extern const TAlphaColor TxBkColors[2];

// Replaces the set by Count new textures with empty TxWidth x TxWidth layers (Count <= 0: empty
// set). A failed bitmap allocation throws std::bad_alloc and leaves the set empty.
void TxCreate(int Count);
// Frees every texture; TxCount := 0.
void TxFree();
// Empties every layer of every texture (not in use); the textures and their size stay.
void TxResetAll();
// Sets the use flag of the current layer (6 with ShadowSide, otherwise VeDir) in every texture;
// the pixels stay.
void TxVisibleSet(bool Visible);
// True when the current layer is in use in at least one texture; false without textures.
bool TxVisibleGet();
