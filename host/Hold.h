// The host's undo hold and undo history.
//
// A hold gathers restore objects between Begin and Accept or Cancel:
// - Begin opens a level; a Begin while a level is open opens a nested one.
// - Accept(name) and Cancel close the innermost open level only. Cancel puts
//   back what that level recorded, newest first. Accept of a nested level hands
//   its records on to the enclosing level (its name is dropped: the outermost
//   Accept names the entry); Accept of the outermost level makes them one undo
//   entry under the name, and clears the redo list. An outermost level that
//   recorded nothing leaves no entry.
// - Accept or Cancel with no level open does nothing.
// - AcceptAll and CancelAll close every open level at once; the host uses them
//   to tidy up after a dialog that left levels open.
// Undo and Redo are refused while a level is open, so history never interleaves
// with a half-made change.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One recorded change. The hold owns it from Put on.
class RestoreObj {
public:
    virtual ~RestoreObj() = default;
    // Puts back the state from before the change; isUndo is 1 from Undo, 0 from Cancel.
    virtual void Restore(int isUndo) = 0;
    // Puts back the state from after the change, once Restore has run.
    virtual void Redo() = 0;
    // The object whose state this restores: the hold drops the records of an
    // owner that goes away (see Hold::Discard).
    virtual const void* Owner() const { return nullptr; }
};

class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    void Begin();
    // Nonzero while a level is open and the hold is not itself putting state back.
    int Holding() const;
    // Takes ownership; a record offered while not holding is deleted at once.
    void Put(RestoreObj* rob);
    void Accept(const char* name);
    void Cancel();

    // Host side.
    void AcceptAll(const char* name);
    void CancelAll();
    // Open levels: 0 when none.
    int Depth() const { return int(levels.size()); }
    // Changes with every Begin, so a recorder can tell whether it already
    // recorded in the innermost level.
    unsigned long long LevelSerial() const { return levels.empty() ? 0 : levels.back().serial; }

    // Host-side history. Undo and Redo return false when there is nothing to do
    // or a level is open.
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

// The one hold of the host process.
extern Hold theHold;
