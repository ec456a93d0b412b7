// Where a window's device context draws: into a snapshot being taken of its
// tree, else into its top-level window's picture on the display, else nowhere.
#pragma once

#include <windows.h>

#include <memory>

#include "gdi/WindowTarget.h"

namespace tempowin::user {

// Installs the one resolver GDI asks (idempotent).
void InstallWindowOutput();

// Where `hwnd`, a window of the tree under `root`, draws inside `surface`,
// which pictures root's whole window rectangle: its client area (its window
// rectangle for nonClient), clipped to the client areas of its ancestors.
bool PlaceInTree(HWND root, const std::shared_ptr<gdi::Surface>& surface, HWND hwnd, bool nonClient,
                 gdi::DrawingTarget* target);

// Paints a whole tree as a snapshot does: everything invalidated, then each
// visible window's frame and client area, parents first, siblings in
// creation order, and again (a few rounds at most) what invalidated itself.
void PaintWindowTree(HWND root);

// The two kinds of picture, asked in this order.
bool SnapshotTarget(HWND hwnd, bool nonClient, gdi::DrawingTarget* target);
bool DisplayTarget(HWND hwnd, bool nonClient, gdi::DrawingTarget* target);

} // namespace tempowin::user
