#pragma once

class QKeyEvent;

namespace list_search {

// Keys that still reach a search field that swallows its editing keys: typed
// characters, Backspace, the clipboard and undo keys, and the keys the window itself
// acts on (Enter, Esc, Tab).
bool reachesTypingOnlyField(const QKeyEvent& key);

}  // namespace list_search
