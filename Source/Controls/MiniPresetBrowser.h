#pragma once

#include "Processor/Views/PresetListing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** One row of the preset list: a section header, a factory preset or a user preset. */
struct PresetBrowserRow
{
    enum Kind
    {
        header = 0,
        factory = 1,
        user = 2
    };

    int kind = header;
    int factoryIndex = 0;
    juce::String userKey;
    juce::String presetId; // the id favourites are kept under
    juce::String label;

    /** Every preset row but the default preset can carry a star. */
    bool canBeFavourite() const;
};

/** The small list of factory and user presets with badges, scale tags and favourite stars. Every action
    goes out through the std::function members; the owner fills userPresets and the current-preset
    fields directly and then calls rebuildRows, scrollToCurrentPreset or repaint.
*/
class MiniPresetBrowser : public juce::Component, public juce::ListBoxModel
{
public:
    static constexpr int rowHeight = 22;
    static inline const juce::String defaultTooltip{ "Click to load. Double-click to close." };

    /** Sets up the list of the presets that ship; the owner then fills the user presets and calls rebuildRows. */
    explicit MiniPresetBrowser (PresetListing shippedPresets);
    ~MiniPresetBrowser() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::String getNameForRow (int row) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;
    void returnKeyPressed (int lastRowSelected) override;

    /** Lists the sections and presets again from the factory presets and userPresets. */
    void rebuildRows();
    /** Scrolls the current preset's row into view. */
    void scrollToCurrentPreset();
    /** The preset name a row shows; empty for a header or a row that does not exist. */
    juce::String getRowDisplayName (int row) const;
    /** Whether the row holds the preset that is loaded. */
    bool isCurrentRow (int row) const;
    /** Asks the owner to load the row's preset; false for a header or a row that does not exist. */
    bool loadRow (int row);
    /** Whether a point of the list lies on the row's star. */
    bool isOnStar (int row, juce::Point<int> pointInListBox) const;
    /** Stars or unstars the row's preset when the click is on its star; true when it was. */
    bool toggleFavourite (int row, const juce::MouseEvent& event);

    /** Called with the index of the factory preset the user chose. */
    std::function<void (int)> onFactoryPresetChosen;
    /** Called with the key of the user preset the user chose. */
    std::function<void (const juce::String&)> onUserPresetChosen;
    /** Whether the preset of an id is starred. */
    std::function<bool (const juce::String&)> isFavourite;
    /** Stars or unstars the preset of an id; false when that could not be kept. */
    std::function<bool (const juce::String&, bool)> setFavourite;
    /** Called after a double-click or Return has loaded a preset, to close the browser. */
    std::function<void()> onCloseRequested;

    std::vector<UserPresetEntry> userPresets;
    std::vector<PresetBrowserRow> rows;
    juce::ListBox listBox;
    int currentFactoryIndex = 0;
    juce::String currentUserPresetId;
    int hoveredRow = -1;
    bool currentIsEdited = false;

private:
    const PresetBrowserRow* getRow (int row) const;
    const UserPresetEntry* findUserPreset (const juce::String& id) const;
    int rowAt (juce::Point<int> pointInListBox) const;
    void updateHoverTooltip (juce::Point<int> pointInListBox);
    void setListCursor (const juce::MouseCursor& cursor);
    void paintPresetRow (const PresetBrowserRow& entry, int row, juce::Graphics& g, int width, int height,
                         bool selected);
    // The row's name, marked when it is the current preset and edited.
    juce::String getRowLabel (int row, bool current) const;
    // The short name of the scale the row's preset plays in; empty when the preset is not found.
    juce::String getScaleTag (const PresetBrowserRow& entry) const;
    // The factory preset of an index, one outside the list moved to its nearer end.
    const FactoryPresetEntry& getFactoryPreset (int index) const;
    // The short name of a scale, an index outside the scales moved to the nearer end.
    juce::String getScaleShortName (int scale) const;

    const PresetListing listing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniPresetBrowser)
};
