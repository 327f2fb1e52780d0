#pragma once

#include "Processor/Engine/PadMask.h"

/** The part of the patch outside its parameters, read: the pad maps, their direction and the scale. Any thread. */
class PatchModelView
{
public:
    virtual ~PatchModelView() = default;

    /** The map of the current direction. */
    virtual PadMask getActiveGridMask() const noexcept = 0;
    /** 0 plays the map above the root, 1 the map below it. */
    virtual int getGridDirection() const noexcept = 0;
    virtual int getScaleIndex() const noexcept = 0;
    /** Whether one pad of the active map is on; false for places outside the grid. */
    virtual bool isPadEnabled (int row, int column) const noexcept = 0;
};

/** That part of the patch, read and changed: what the editor's pad-map actions edit. The setters: message thread
    only. */
class EditablePatchModel : public PatchModelView
{
public:
    virtual void setAboveGridMask (PadMask mask) = 0;
    virtual void setBelowGridMask (PadMask mask) = 0;
    virtual void setGridDirection (int direction) = 0;
    virtual void setScaleIndex (int index) = 0;
    /** Turns one pad of the active map on or off; the root pad stays on and places outside the grid are ignored. */
    virtual void setPadEnabled (int row, int column, bool on) = 0;
    /** The user's new seed: moves the seed parameter as one gesture. */
    virtual void setSeed (int value) = 0;
};
