// The host's side of the track view node (host/TrackViewNode.h): the tracks
// in order, as the host saves and shows them.
#pragma once

#include "host/TrackViewNode.h"

class HostTrackViewNode : public ITrackViewNode {
public:
    virtual int NumItems() = 0;
    // For an index outside 0 .. NumItems()-1: null, TrackId(), null.
    virtual const char* GetName(int index) = 0;
    virtual TrackId GetId(int index) = 0;
    virtual Control* GetControllerByIndex(int index) = 0;
};

// A new empty node; the caller owns it.
HostTrackViewNode* CreateITrackViewNode();
// The host's side of a node the host made; null for any other (or null) node.
HostTrackViewNode* GetHostTrackViewNode(ITrackViewNode* node);
