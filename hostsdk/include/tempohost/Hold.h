// The host's side of the undo hold (host/Hold.h): the undo history, and what
// the host does with open levels.
//
// - AcceptAll and CancelAll close every open level at once; the host uses them
//   to tidy up after a dialog that left levels open.
// - Undo and Redo are refused while a level is open, so history never
//   interleaves with a half-made change.
#pragma once

#include "host/Hold.h"

#include <memory>
#include <string>
#include <vector>

// A record that names the object whose state it restores, so that the hold
// can drop it when that object goes away (see HostHold::Discard).
class OwnedRestoreObj : public RestoreObj {
public:
    virtual const void* Owner() const = 0;
};

class HostHold final : public Hold {
public:
    HostHold();
    ~HostHold();

    void Begin() override;
    int Holding() const override;
    void Put(RestoreObj* rob) override;
    void Accept(const char* name) override;
    void Cancel() override;

    void AcceptAll(const char* name);
    void CancelAll();
    // Open levels: 0 when none.
    int Depth() const { return int(levels.size()); }
    // Changes with every Begin, so a recorder can tell whether it already
    // recorded in the innermost level.
    unsigned long long LevelSerial() const { return levels.empty() ? 0 : levels.back().serial; }

    // Undo and Redo return false when there is nothing to do or a level is open.
    bool Undo();
    bool Redo();
    int NumUndoEntries() const { return int(undoEntries.size()); }
    int NumRedoEntries() const { return int(redoEntries.size()); }
    // Name of the entry Undo (Redo) would take back next; empty when none.
    std::string UndoName() const;
    std::string RedoName() const;
    // Forgets the whole history (not the open levels).
    void ClearHistory();
    // Deletes every record of an owner, in open levels and in the history, and
    // drops entries left empty. An owner that is going away calls this.
    void Discard(const void* owner);

private:
    using Records = std::vector<std::unique_ptr<RestoreObj>>;
    struct Level {
        unsigned long long serial;
        Records records;
    };
    struct Entry {
        std::string name;
        Records records;
    };
    static void RestoreAll(Records& records, int isUndo);
    static void RedoAll(Records& records);

    std::vector<Level> levels;
    std::vector<Entry> undoEntries;
    std::vector<Entry> redoEntries;
    unsigned long long nextSerial = 1;
    int restoring = 0;
};

// The process's hold, which theHold names for plug-ins.
extern HostHold theHostHold;
