// Resources of a module. A module's compiled .res travels inside it as an ELF
// note named "WIN32RES"; the module is the loaded object whose load base is the
// module handle (a null handle names the main program).
#include <windows.h>

#include <link.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "kernel/ByteReader.h"
#include "kernel/ResourceModule.h"

namespace tempowin {

namespace {

constexpr char kNoteName[] = "WIN32RES";
constexpr ElfW(Word) kNoteType = 0x53455257;

struct NoteSearch {
    uintptr_t base = 0;
    bool wantMain = false;
    bool moduleFound = false;
    std::span<const BYTE> note;
};

std::span<const BYTE> FindNote(const dl_phdr_info* info) {
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) {
            continue;
        }
        const BYTE* p = reinterpret_cast<const BYTE*>(info->dlpi_addr + ph.p_vaddr);
        size_t size = ph.p_memsz;
        size_t at = 0;
        while (size - at >= sizeof(ElfW(Nhdr))) {
            ElfW(Nhdr) nh;
            std::memcpy(&nh, p + at, sizeof nh);
            size_t nameAt = at + sizeof nh;
            size_t nameLen = (static_cast<size_t>(nh.n_namesz) + 3) & ~size_t{3};
            if (nameLen > size - nameAt) {
                break;
            }
            size_t descAt = nameAt + nameLen;
            size_t descLen = (static_cast<size_t>(nh.n_descsz) + 3) & ~size_t{3};
            if (nh.n_descsz > size - descAt) {
                break;
            }
            if (nh.n_type == kNoteType && nh.n_namesz == sizeof kNoteName &&
                std::memcmp(p + nameAt, kNoteName, sizeof kNoteName) == 0) {
                return {p + descAt, nh.n_descsz};
            }
            at = descAt + std::min(descLen, size - descAt);
        }
    }
    return {};
}

int VisitObject(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<NoteSearch*>(data);
    // The first object reported is the main program.
    if (search->wantMain || info->dlpi_addr == search->base) {
        search->moduleFound = true;
        search->note = FindNote(info);
        return 1;
    }
    return 0;
}

struct ParsedModule {
    std::vector<ResourceEntry> entries;
};

std::mutex cacheMutex;
// Keyed by where the note lies and how long it is, so a module that is
// unloaded and another loaded at the same base is read afresh. Entries are
// never freed: an HRSRC stays a valid pointer for the life of the process.
std::map<std::pair<const BYTE*, size_t>, std::unique_ptr<ParsedModule>> cache;

} // namespace

const std::vector<ResourceEntry>* ModuleResources(HMODULE module) {
    NoteSearch search;
    search.base = reinterpret_cast<uintptr_t>(module);
    search.wantMain = module == nullptr;
    dl_iterate_phdr(VisitObject, &search);
    if (!search.moduleFound) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (search.note.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(cacheMutex);
    auto& slot = cache[{search.note.data(), search.note.size()}];
    if (!slot) {
        auto parsed = std::make_unique<ParsedModule>();
        if (!ParseResourceFile(search.note, parsed->entries)) {
            parsed->entries.clear(); // a corrupt table holds no resources
        }
        slot = std::move(parsed);
    }
    return &slot->entries;
}

const ResourceEntry* FindModuleResource(HMODULE module, LPCSTR name, LPCSTR type) {
    if (name == nullptr || type == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::vector<ResourceEntry>* entries = ModuleResources(module);
    if (entries == nullptr) {
        return nullptr;
    }
    bool typeSeen = false;
    for (const ResourceEntry& entry : *entries) {
        if (!ResourceIdMatches(entry.type, type)) {
            continue;
        }
        typeSeen = true;
        if (ResourceIdMatches(entry.name, name)) {
            return &entry;
        }
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

bool ReadStringTableEntry(std::span<const BYTE> block, unsigned index, std::u16string& text) {
    ByteReader reader(block);
    for (unsigned i = 0; i < index; ++i) {
        WORD length = reader.Word();
        reader.Bytes(length * size_t{2});
    }
    WORD length = reader.Word();
    text.clear();
    for (WORD i = 0; i < length && reader.Ok(); ++i) {
        text.push_back(static_cast<char16_t>(reader.Word()));
    }
    return reader.Ok() && length != 0;
}

} // namespace tempowin

using tempowin::ResourceEntry;

extern "C" HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    const ResourceEntry* entry = tempowin::FindModuleResource(module, name, type);
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

// As on Windows, a loaded resource is its data in the mapped module: nothing
// to free, and LockResource gives the same address.
extern "C" HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* entry = reinterpret_cast<const ResourceEntry*>(resource);
    return const_cast<BYTE*>(entry->data.data());
}

extern "C" LPVOID WINAPI LockResource(HGLOBAL resource) {
    return resource;
}

extern "C" DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(reinterpret_cast<const ResourceEntry*>(resource)->data.size());
}

// String tables come in blocks of sixteen counted UTF-16 strings; block n
// holds the strings (n - 1) * 16 to n * 16 - 1.
extern "C" int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = '\0';
    if (id > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const ResourceEntry* entry =
        tempowin::FindModuleResource(instance, MAKEINTRESOURCEA((id >> 4) + 1), RT_STRING);
    if (entry == nullptr) {
        return 0;
    }
    std::u16string text;
    if (!tempowin::ReadStringTableEntry(entry->data, id & 15, text)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    std::string narrow = tempowin::NarrowText(text);
    size_t count = std::min(narrow.size(), static_cast<size_t>(bufferMax - 1));
    std::memcpy(buffer, narrow.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}
