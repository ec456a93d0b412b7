// The host's undo hold.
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
// Accepted entries become the host's undo history.
#pragma once

// One recorded change. The hold owns it from Put on.
class RestoreObj {
public:
    virtual ~RestoreObj() = default;
    // Puts back the state from before the change; isUndo is 1 from Undo, 0 from Cancel.
    virtual void Restore(int isUndo) = 0;
    // Puts back the state from after the change, once Restore has run.
    virtual void Redo() = 0;
};

class Hold {
public:
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    virtual void Begin() = 0;
    // Nonzero while a level is open and the hold is not itself putting state back.
    virtual int Holding() const = 0;
    // Takes ownership; a record offered while not holding is deleted at once.
    virtual void Put(RestoreObj* rob) = 0;
    virtual void Accept(const char* name) = 0;
    virtual void Cancel() = 0;

protected:
    Hold() = default;
    ~Hold() = default;
};

// The one hold of the host process.
extern Hold& theHold;
