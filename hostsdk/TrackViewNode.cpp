/*
 * Keeps an ordered list of named animation tracks, owns their controllers and passes changes on to
 * registered notifiers. AddController makes the node the listener of a keyframe controller, so a
 * later key or value edit comes back through ControlChanged, which finds the track, and Notify
 * sends its id and interval out.
 */
#include <tempohost/Control.h>
#include <tempohost/TrackViewNode.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class TrackViewNode final : public HostTrackViewNode, private ControlListener {
public:
    ~TrackViewNode() override {
        for (Track& track : tracks) {
            // Detached before the members are destroyed, so no controller can call back into a
            // node that is going away.
            if (KeyframeControl* keyed = GetKeyframeControl(track.control.get())) {
                keyed->SetListener(nullptr);
            }
        }
    }

    int FindItem(TrackId id) override {
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i].id == id) {
                return int(i);
            }
        }
        return -1;
    }

    Control* GetController(TrackId id) override {
        const int index = FindItem(id);
        return index < 0 ? nullptr : tracks[size_t(index)].control.get();
    }

    void AddController(Control* c, const char* name, TrackId id, int pos) override {
        // Ownership is taken before the checks, so a controller refused for a duplicate id is
        // deleted on return and the caller must not use it again.
        std::unique_ptr<Control> owned(c);
        if (owned == nullptr || FindItem(id) != -1) {
            return;
        }
        if (KeyframeControl* keyed = GetKeyframeControl(c)) {
            keyed->SetListener(this);
        }
        // A negative or too large position appends: with three tracks, 1 inserts before the
        // second, while -1 and 7 both give 3, the end.
        const size_t at = pos < 0 || size_t(pos) > tracks.size() ? tracks.size() : size_t(pos);
        tracks.insert(tracks.begin() + std::ptrdiff_t(at),
                      Track{name != nullptr ? name : "", id, std::move(owned)});
        // Sent after the insertion, so a notifier that looks the id up finds the track.
        Notify(FOREVER(), TRACK_CHANGE_ADDED, id);
    }

    void RegisterTVNodeNotify(TVNodeNotify* notify) override {
        if (notify != nullptr &&
            std::find(notifiers.begin(), notifiers.end(), notify) == notifiers.end()) {
            notifiers.push_back(notify);
        }
    }

    void UnRegisterTVNodeNotify(TVNodeNotify* notify) override { std::erase(notifiers, notify); }

    int NumItems() override { return int(tracks.size()); }
    const char* GetName(int index) override {
        return InRange(index) ? tracks[size_t(index)].name.c_str() : nullptr;
    }
    TrackId GetId(int index) override {
        return InRange(index) ? tracks[size_t(index)].id : TrackId();
    }
    Control* GetControllerByIndex(int index) override {
        return InRange(index) ? tracks[size_t(index)].control.get() : nullptr;
    }

private:
    struct Track {
        std::string name;
        TrackId id;
        std::unique_ptr<Control> control;
    };

    bool InRange(int index) const { return index >= 0 && size_t(index) < tracks.size(); }

    void ControlChanged(KeyframeControl& control, Interval changed) override {
        // Controllers are matched by address. The loop must end after Notify, because a notifier
        // may add a track and move the elements being walked.
        for (const Track& track : tracks) {
            if (track.control.get() == &control) {
                Notify(changed, TRACK_CHANGE_VALUE, track.id);
                return;
            }
        }
    }

    void Notify(Interval changed, TrackChange reason, TrackId id) {
        // A notifier may unregister itself or others, or be deleted, while called:
        // call only those still registered at their turn.
        const std::vector<TVNodeNotify*> snapshot = notifiers;
        // A notifier registered during these calls is not in the snapshot and first hears of the
        // next change.
        for (TVNodeNotify* n : snapshot) {
            if (std::find(notifiers.begin(), notifiers.end(), n) != notifiers.end()) {
                n->NotifyNodeChanged(changed.Start(), changed.End(), reason, id.first, id.second);
            }
        }
    }

    std::vector<Track> tracks;
    std::vector<TVNodeNotify*> notifiers;
};

} // namespace

HostTrackViewNode* CreateITrackViewNode() {
    return new TrackViewNode();
}

HostTrackViewNode* GetHostTrackViewNode(ITrackViewNode* node) {
    return dynamic_cast<HostTrackViewNode*>(node);
}
