#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's five areas; every one is empty unless there is room for it. */
struct EditorLayout
{
    juce::Rectangle<int> headerArea;
    juce::Rectangle<int> presetRowArea;
    juce::Rectangle<int> gridArea;
    juce::Rectangle<int> padActionColumn;
    juce::Rectangle<int> rightPanel;
};

/** Splits the editor's bounds into its areas; sizes never go below zero, so small bounds give empty areas. */
EditorLayout computeEditorLayout (juce::Rectangle<int> bounds);

/** A dark translucent box with a one-pixel outline; an empty rectangle draws nothing. */
void drawPanelBox (juce::Graphics& g, juce::Rectangle<int> area);
