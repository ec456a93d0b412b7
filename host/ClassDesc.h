// The host's class descriptor: how a plug-in library describes each class it
// offers and makes its objects. The host calls these operations by their
// position in the virtual table, so their order may never change.
#pragma once

#include <windows.h>

// The identity of a plug-in class: two 32-bit words, compared as a pair.
struct ClassId {
    DWORD partA = 0;
    DWORD partB = 0;

    constexpr ClassId() = default;
    constexpr ClassId(DWORD a, DWORD b) : partA(a), partB(b) {}
    friend constexpr bool operator==(const ClassId&, const ClassId&) = default;
};

// Kind codes the host sorts classes by.
inline constexpr DWORD kImageFilterKind = 0x00000E00;

class ClassDesc {
public:
    // Whether the host lists the class for the user to pick.
    virtual int IsPublic() = 0;
    // A new object of the class, or null when none can be made. `loading` is
    // set when the host makes the object to read a saved scene into.
    virtual void* Create(BOOL loading) = 0;
    // Interactive creation in the host's viewports, which filters never use.
    virtual int BeginInteractiveCreate(DWORD context);
    virtual int EndInteractiveCreate(DWORD context);
    virtual const char* ClassName() = 0;
    virtual DWORD SuperClassID() = 0;
    virtual ClassId ClassID() = 0;
    virtual const char* Category() = 0;
    virtual int CanCreate(DWORD context);
    // Settings shared by every object of the class, edited in the host's panel.
    virtual int HasClassSettings();
    virtual void BeginEditClassSettings(DWORD panel);
    virtual void EndEditClassSettings(DWORD panel);
    // Commands the class adds to the host's menus and keyboard shortcuts.
    virtual int CommandTableCount();
    virtual void* CommandTable(int index);
    // Later extensions, asked for by id.
    virtual void* Extension(DWORD id);

protected:
    // Descriptors are static objects that the host never deletes, so the
    // virtual table holds no destructor.
    ~ClassDesc() = default;
};
