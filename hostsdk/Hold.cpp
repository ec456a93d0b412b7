#include "host/Hold.h"

#include <algorithm>

Hold theHold;

Hold::Hold() = default;
Hold::~Hold() = default;

void Hold::Begin() {
    levels.push_back(Level{nextSerial++, {}});
}

int Hold::Holding() const {
    return !levels.empty() && restoring == 0;
}

void Hold::Put(RestoreObj* rob) {
    std::unique_ptr<RestoreObj> owned(rob);
    if (owned && Holding()) {
        levels.back().records.push_back(std::move(owned));
    }
}

void Hold::RestoreAll(Records& records, int isUndo) {
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        (*it)->Restore(isUndo);
    }
}

void Hold::RedoAll(Records& records) {
    for (auto& r : records) {
        r->Redo();
    }
}

void Hold::Accept(const char* name) {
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
    redoEntries.clear();
}

void Hold::Cancel() {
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

void Hold::AcceptAll(const char* name) {
    while (!levels.empty()) {
        Accept(name);
    }
}

void Hold::CancelAll() {
    while (!levels.empty()) {
        Cancel();
    }
}

bool Hold::Undo() {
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

bool Hold::Redo() {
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

std::string Hold::UndoName() const {
    return undoEntries.empty() ? "" : undoEntries.back().name;
}
std::string Hold::RedoName() const {
    return redoEntries.empty() ? "" : redoEntries.back().name;
}

void Hold::ClearHistory() {
    undoEntries.clear();
    redoEntries.clear();
}

void Hold::Discard(const void* owner) {
    if (owner == nullptr) {
        return;
    }
    auto drop = [owner](Records& records) {
        std::erase_if(
            records, [owner](const std::unique_ptr<RestoreObj>& r) { return r->Owner() == owner; });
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
