// Helpers for tests that load modules as a host does.
#pragma once

#include "plugin/PluginLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// Whether the dynamic loader still has the file mapped.
inline bool IsMapped(const char* path) {
    void* library = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (library != nullptr) {
        dlclose(library);
    }
    return library != nullptr;
}

// The value of a symbol in an ELF file's full symbol table, which keeps the
// internal names that the dynamic table leaves out.
inline std::optional<uint64_t> SymtabValue(const char* path, const char* name) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), {});
    auto read = [&](auto& into, uint64_t offset) {
        if (offset > file.size() || file.size() - offset < sizeof into) {
            return false;
        }
        std::memcpy(&into, file.data() + offset, sizeof into);
        return true;
    };
    Elf64_Ehdr header;
    if (!read(header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        return std::nullopt;
    }
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symtab;
        Elf64_Shdr strtab;
        if (!read(symtab, header.e_shoff + uint64_t(i) * header.e_shentsize) ||
            symtab.sh_type != SHT_SYMTAB ||
            !read(strtab, header.e_shoff + uint64_t(symtab.sh_link) * header.e_shentsize)) {
            continue;
        }
        if (strtab.sh_offset > file.size() || file.size() - strtab.sh_offset < strtab.sh_size) {
            return std::nullopt;
        }
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= symtab.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            if (!read(symbol, symtab.sh_offset + at) || symbol.st_name >= strtab.sh_size) {
                break;
            }
            const char* text = file.data() + strtab.sh_offset + symbol.st_name;
            const size_t room = strtab.sh_size - symbol.st_name;
            if (strnlen(text, room) < room && std::strcmp(text, name) == 0) {
                return symbol.st_value;
            }
        }
    }
    return std::nullopt;
}

// The address of a module's internal variable, found by its symbol.
template <typename T>
volatile T* InternalVariable(void* library, const char* path, const char* name) {
    struct link_map* map = nullptr;
    const std::optional<uint64_t> value = SymtabValue(path, name);
    if (!value || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0) {
        return nullptr;
    }
    return reinterpret_cast<volatile T*>(map->l_addr + *value);
}
