/*
 * Records changes in nested levels and replays them for undo and redo. Put adds to the innermost
 * level; Accept folds that level into the one around it, or turns the outermost into one named
 * undo entry, while Cancel restores and drops it. Undo and Redo move whole entries between two
 * stacks and refuse while a level is open. A counter raised during replay makes Put discard what
 * the records themselves would record.
 */
#include <tempohost/Hold.h>

#include <algorithm>

HostHold theHostHold;
Hold& theHold = theHostHold;

HostHold::HostHold() = default;
HostHold::~HostHold() = default;

void HostHold::Begin() {
    levels.push_back(Level{nextSerial++, {}});
}

int HostHold::Holding() const {
    return !levels.empty() && restoring == 0;
}

void HostHold::Put(RestoreObj* rob) {
    // Ownership passes in on every path: a record that arrives while nothing is being held is
    // deleted on return.
    std::unique_ptr<RestoreObj> owned(rob);
    if (owned && Holding()) {
        levels.back().records.push_back(std::move(owned));
    }
}

// Newest first: after 1 became 2 and then 3, the records hold 1 and 2, and only the reverse order
// ends at 1. RedoAll runs forward for the same reason.
void HostHold::RestoreAll(Records& records, int isUndo) {
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        (*it)->Restore(isUndo);
    }
}

void HostHold::RedoAll(Records& records) {
    for (auto& r : records) {
        r->Redo();
    }
}

void HostHold::Accept(const char* name) {
    if (levels.empty()) {
        return;
    }
    Records done = std::move(levels.back().records);
    levels.pop_back();
    if (!levels.empty()) {
        Records& outer = levels.back().records;
        std::move(done.begin(), done.end(), std::back_inserter(outer));
        return;
    }
    if (done.empty()) {
        return;
    }
    undoEntries.push_back(Entry{name != nullptr ? name : "", std::move(done)});
    // Undone entries continued from a state this new change has replaced.
    redoEntries.clear();
}

void HostHold::Cancel() {
    if (levels.empty()) {
        return;
    }
    // The level stays open while it is put back, so nothing new lands in an
    // enclosing one; restoring keeps the restorers' own changes unrecorded.
    ++restoring;
    RestoreAll(levels.back().records, 0);
    --restoring;
    levels.pop_back();
}

void HostHold::AcceptAll(const char* name) {
    while (!levels.empty()) {
        Accept(name);
    }
}

void HostHold::CancelAll() {
    while (!levels.empty()) {
        Cancel();
    }
}

bool HostHold::Undo() {
    if (!levels.empty() || undoEntries.empty()) {
        return false;
    }
    Entry entry = std::move(undoEntries.back());
    undoEntries.pop_back();
    ++restoring;
    RestoreAll(entry.records, 1);
    --restoring;
    redoEntries.push_back(std::move(entry));
    return true;
}

bool HostHold::Redo() {
    if (!levels.empty() || redoEntries.empty()) {
        return false;
    }
    Entry entry = std::move(redoEntries.back());
    redoEntries.pop_back();
    ++restoring;
    RedoAll(entry.records);
    --restoring;
    undoEntries.push_back(std::move(entry));
    return true;
}

std::string HostHold::UndoName() const {
    return undoEntries.empty() ? "" : undoEntries.back().name;
}
std::string HostHold::RedoName() const {
    return redoEntries.empty() ? "" : redoEntries.back().name;
}

void HostHold::ClearHistory() {
    undoEntries.clear();
    redoEntries.clear();
}

// Drops an owner's records wherever they are kept, so none is replayed after the owner is gone.
// Emptied entries go too, or an Undo would appear to do nothing; open levels stay for their Accept
// or Cancel.
void HostHold::Discard(const void* owner) {
    if (owner == nullptr) {
        return;
    }
    auto drop = [owner](Records& records) {
        std::erase_if(records, [owner](const std::unique_ptr<RestoreObj>& r) {
            const auto* owned = dynamic_cast<const OwnedRestoreObj*>(r.get());
            return owned != nullptr && owned->Owner() == owner;
        });
    };
    for (Level& level : levels) {
        drop(level.records);
    }
    for (auto* entries : {&undoEntries, &redoEntries}) {
        for (Entry& entry : *entries) {
            drop(entry.records);
        }
        std::erase_if(*entries, [](const Entry& e) { return e.records.empty(); });
    }
}
