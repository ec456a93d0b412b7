// Tracks between scene files and filters' track nodes, through the host's own
// key interface, so every value and key moves as its bytes.
#include "app/SceneBinding.h"

#include <tempohost/Control.h>
#include <tempohost/TrackViewNode.h>

namespace tempomark {

namespace {

// "linear" and any unknown word both give Linear. The words must match those of InterpolationName,
// or a key would change its interpolation on a load and save.
KeyInterpolation InterpolationOf(const std::string& name) {
    if (name == "smooth") {
        return KeyInterpolation::Smooth;
    }
    if (name == "constant") {
        return KeyInterpolation::Constant;
    }
    return KeyInterpolation::Linear;
}

const char* InterpolationName(KeyInterpolation k) {
    // There is no default label, so a compiler can warn when an enumerator is added. A value
    // outside the enumeration falls through to "linear".
    switch (k) {
    case KeyInterpolation::Smooth:
        return "smooth";
    case KeyInterpolation::Constant:
        return "constant";
    case KeyInterpolation::Linear:
        break;
    }
    return "linear";
}

} // namespace

// Tracks are matched by id, and a controller is created where the node has none. A failure leaves
// the tracks handled before it already changed.
bool RestoreTracks(ImageFilter& filter, const SceneFilter& entry, std::string& error) {
    if (entry.tracks.empty()) {
        return true;
    }
    ITrackViewNode* node = filter.CreateNode();
    if (node == nullptr) {
        error = "the filter has no track node for its tracks";
        return false;
    }
    for (const SceneTrack& t : entry.tracks) {
        const TrackId id(t.idFirst, t.idSecond);
        const bool color = t.kind == "color";
        Control* c = node->GetController(id);
        // A fresh controller belongs to this function until AddController passes it to the node,
        // so the failure path deletes it. One that came from the node must not be deleted here.
        const bool fresh = c == nullptr;
        if (fresh) {
            c = color ? NewDefaultColorController() : NewDefaultFloatController();
        }
        KeyframeControl* k = GetKeyframeControl(c);
        // The calls below take bare pointers to the value words, so the controller's channel count
        // has to equal the track's width: one for a float, three for a colour.
        if (k == nullptr || k->NumChannels() != int(t.Width())) {
            error = "the track \"" + t.name + "\" does not take " + t.kind + " values";
            if (fresh) {
                delete c;
            }
            return false;
        }
        // Removes keys the controller already had, which would otherwise mix with the scene's.
        // Going from the last one keeps the remaining indices valid.
        while (k->NumKeys() > 0) {
            k->DeleteKey(k->NumKeys() - 1);
        }
        k->SetConstantValue(t.valueBits.data());
        for (const SceneKey& key : t.keys) {
            k->SetKey(key.time, key.bits.data(), InterpolationOf(key.interpolation));
        }
        if (fresh) {
            node->AddController(c, t.name.c_str(), id, -1);
        }
    }
    return true;
}

// The old tracks are cleared first, so a filter without a track node leaves the entry with none.
// Tracks come out in the node's order.
void CaptureTracks(ImageFilter& filter, SceneFilter& entry) {
    entry.tracks.clear();
    HostTrackViewNode* node = GetHostTrackViewNode(filter.Node());
    if (node == nullptr) {
        return;
    }
    for (int i = 0; i < node->NumItems(); ++i) {
        KeyframeControl* k = GetKeyframeControl(node->GetControllerByIndex(i));
        if (k == nullptr || (k->NumChannels() != 1 && k->NumChannels() != 3)) {
            continue; // not a controller a scene can keep
        }
        SceneTrack t;
        const char* name = node->GetName(i);
        // Building a std::string from a null pointer is undefined, so a missing name becomes an
        // empty one.
        t.name = name != nullptr ? name : "";
        const TrackId id = node->GetId(i);
        t.idFirst = id.first;
        t.idSecond = id.second;
        t.kind = k->NumChannels() == 3 ? "color" : "float";
        // Sized before the call, which writes one word per channel through the pointer. The key
        // values below need the same.
        t.valueBits.resize(size_t(k->NumChannels()));
        k->GetConstantValue(t.valueBits.data());
        for (int j = 0; j < k->NumKeys(); ++j) {
            SceneKey key;
            key.time = k->GetKeyTime(j);
            key.bits.resize(size_t(k->NumChannels()));
            k->GetKeyValue(j, key.bits.data());
            key.interpolation = InterpolationName(k->GetKeyInterpolation(j));
            t.keys.push_back(std::move(key));
        }
        entry.tracks.push_back(std::move(t));
    }
}

} // namespace tempomark
