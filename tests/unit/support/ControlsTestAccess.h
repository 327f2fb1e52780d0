/*
 * Gives tests and benchmarks the private members of seven controls. Each accessor returns one
 * field. Containers and images come back by const reference, and numbers and rectangles come back
 * by value. A returned reference reflects later changes to the control and is valid only while
 * that control lives.
 */
#pragma once

#include "Controls/CompactSlider.h"
#include "Controls/DualColumnPanelHeader.h"
#include "Controls/GridPanel.h"
#include "Controls/HoverInfoPanel.h"
#include "Controls/MivoScalePickerPanel.h"
#include "Controls/OptionStrip.h"
#include "Controls/PluginHeader.h"

// The controls' inner state, for tests and benchmarks only: each control named here names this struct its friend.
struct ControlsTestAccess
{
    // The only accessor that returns a non-const reference, so a test can drive the inner slider
    // directly.
    static CompactSlider::EditAwareSlider& getSlider (CompactSlider& control) noexcept { return control.slider; }

    static juce::Rectangle<int> getTitleBounds (const DualColumnPanelHeader& header) noexcept
    {
        return header.titleBounds;
    }
    static juce::Rectangle<int> getSideBounds (const DualColumnPanelHeader& header) noexcept
    {
        return header.sideBounds;
    }

    static int getCurrentPad (const GridPanel& panel) noexcept { return panel.currentPad; }
    static int getHoveredPad (const GridPanel& panel) noexcept { return panel.hoveredPad; }
    // The array size is the panel's own trailLength, so a change to that constant is seen here
    // without an edit.
    static const std::array<int, GridPanel::trailLength>& getTrail (const GridPanel& panel) noexcept
    {
        return panel.trail;
    }
    static const std::array<GridPanel::PadHit, GridPanel::historySize>& getHitHistory (const GridPanel& panel) noexcept
    {
        return panel.hitHistory;
    }
    static float getPadSize (const GridPanel& panel) noexcept { return panel.padSize; }

    static const juce::StringArray& getLines (const HoverInfoPanel& panel) noexcept { return panel.lines; }

    // The index is cast to size_t and not checked here, so it must lie within the picker's cells.
    static juce::Rectangle<int> getCell (const MivoScalePickerPanel& picker, int index)
    {
        return picker.cells[(size_t) index];
    }
    static int getSelectedScale (const MivoScalePickerPanel& picker) noexcept { return picker.selectedScale; }

    static int getValueIndex (const OptionStrip& strip) noexcept { return strip.valueIndex; }
    static int getSelectedIndex (const OptionStrip& strip) noexcept { return strip.selectedIndex; }
    static int getHoverIndex (const OptionStrip& strip) noexcept { return strip.hoverIndex; }
    static int getPressedIndex (const OptionStrip& strip) noexcept { return strip.pressedIndex; }
    // As with the picker's cells, the caller must keep the index within the strip's cells.
    static juce::Rectangle<int> getCell (const OptionStrip& strip, int index) { return strip.cells[(size_t) index]; }

    static const juce::Image& getLogo (const PluginHeader& header) noexcept { return header.logoImage; }
};
