// Several descendants of one window found in a single walk of its tree, each as lumGetDlgItem
// would find it (the first in tree order whose control id or layout object number is the key).
// UI thread.
#pragma once

#include <cstddef>

#include "lum/lumwindow.h"
#include "win/win.h"

namespace chwindows {

// found[i] becomes the descendant of `root` for keys[i], or null. The walk ends once every key
// has its window. `Depth` bounds the tree's depth; deeper windows are not looked at.
template <std::size_t N, std::size_t Depth = 32>
void FindChildren(HWND root, const UINT (&keys)[N], HWND (&found)[N]) {
    for (HWND& window : found) window = nullptr;
    std::size_t left = N;
    HWND stack[Depth];
    std::size_t depth = 0;
    HWND w = lumGetFirstChild(root);
    while (w && left > 0) {
        const UINT id = lumGetDlgCtrlID(w);
        const UINT object = lumGetDlgCtrlObjectID(w);
        for (std::size_t i = 0; i < N; ++i)
            if (!found[i] && keys[i] != 0 && (keys[i] == id || keys[i] == object)) {
                found[i] = w;
                --left;
            }
        if (HWND child = depth < Depth ? lumGetFirstChild(w) : nullptr) {
            stack[depth++] = w;
            w = child;
            continue;
        }
        // Onwards to the next sibling, or the next sibling of the nearest ancestor that has one.
        for (;;) {
            if (HWND next = lumGetNextSibling(w)) {
                w = next;
                break;
            }
            if (depth == 0) {
                w = nullptr;
                break;
            }
            w = stack[--depth];
        }
    }
}

}  // namespace chwindows
