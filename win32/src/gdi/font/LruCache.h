// A map that forgets its least recently used entries beyond a count and a
// total cost. Not locked: its owner holds the GDI lock.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace tempowin::gdi {

// Mixes a value into a hash seed, for the caches' keys.
inline size_t Mix(size_t seed, size_t value) {
    return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

template <typename Key, typename Value, typename Hash> class LruCache {
public:
    LruCache(size_t entryLimit, size_t costLimit) : maxEntries(entryLimit), maxCost(costLimit) {}

    // Marks the entry as just used.
    Value* Find(const Key& key) {
        auto it = index.find(key);
        if (it == index.end()) {
            return nullptr;
        }
        entries.splice(entries.begin(), entries, it->second);
        return &it->second->value;
    }

    // The new entry always stays, even when it alone is over the cost limit.
    Value& Insert(const Key& key, Value value, size_t cost) {
        if (auto it = index.find(key); it != index.end()) {
            totalCost -= it->second->cost;
            entries.erase(it->second);
            index.erase(it);
        }
        entries.push_front(Entry{key, std::move(value), cost});
        index.emplace(key, entries.begin());
        totalCost += cost;
        while (entries.size() > 1 && (entries.size() > maxEntries || totalCost > maxCost)) {
            Entry& oldest = entries.back();
            totalCost -= oldest.cost;
            index.erase(oldest.key);
            entries.pop_back();
        }
        return entries.front().value;
    }

    void Clear() {
        index.clear();
        entries.clear();
        totalCost = 0;
    }

    size_t Size() const { return entries.size(); }
    size_t Cost() const { return totalCost; }

private:
    struct Entry {
        Key key;
        Value value;
        size_t cost;
    };
    size_t maxEntries;
    size_t maxCost;
    size_t totalCost = 0;
    std::list<Entry> entries;
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index;
};

} // namespace tempowin::gdi
