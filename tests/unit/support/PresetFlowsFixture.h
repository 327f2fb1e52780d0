#pragma once

#include "AppDataTestFolder.h"
#include "Controls/EmbeddedModal.h"
#include "Controls/MiniPresetBrowser.h"
#include "Editor/CurrentPreset.h"
#include "Editor/EditHistory.h"
#include "Editor/PresetFiles.h"
#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ShippedPresets.h"
#include "Processor/UserPresets.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

// The editor's preset flows without the editor: the controls they keep in step, the history, the current preset
// and the preset files, wired as the editor wires them, in an empty application-data folder.
struct PresetFlowsTest : AppDataTest
{
    void SetUp() override
    {
        AppDataTest::SetUp();
        processor = std::make_unique<Mivo1AudioProcessor>();
        history = std::make_unique<EditHistory> (processor->getPatchControl(), processor->getPatchModel(), identity);
        preset = std::make_unique<CurrentPreset> (
            CurrentPreset::ProcessorParts{ processor->getPatchModel(), processor->getPatchControl(),
                                           processor->getFavourites() },
            identity, *history,
            CurrentPreset::Views{ label, browser, browserButton, closeButton, saveButton, saveAsButton, renameButton,
                                  deleteButton, modal });
        files = std::make_unique<PresetFiles> (processor->getPatchControl(), *history, *preset, modal, browser);
        editorArea.setSize (480, 270);
        editorArea.addChildComponent (modal);
        modal.setBounds (editorArea.getLocalBounds());
        preset->onLayoutChanged = [this] { ++layouts; };
        history->onEditStateChanged = [this] { preset->updatePresetLabel(); };
        preset->refreshSavedBaseline();
        history->forgetAll();
        preset->updatePresetLabel();
    }

    void TearDown() override
    {
        modal.dismiss();
        files.reset();
        preset.reset();
        history.reset();
        processor.reset();
        AppDataTest::TearDown();
    }

    // Saves the processor's current state as a user preset file.
    juce::File saveUserPreset (const juce::String& id, const juce::String& name)
    {
        juce::File written;
        EXPECT_TRUE (writeUserPresetFile (processor->getPatchControl().capturePatch(), id, name, written));
        return written;
    }

    juce::String tooltip() { return label.getTooltip(); }

    // The title of the page showing; empty when none shows.
    juce::String pageTitle() const { return modal.isVisible() ? modal.getPage().title : juce::String(); }

    // The showing page's text field.
    juce::TextEditor& field()
    {
        for (auto* child : modal.getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                return *editor;

        ADD_FAILURE() << "no text field on the page \"" << pageTitle() << "\"";
        return spareField;
    }

    // Types into the field key by key, as a keyboard does.
    void type (const juce::String& text)
    {
        for (auto c : text)
            field().keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    }

    // The field hands Return and Escape on through the message loop.
    void pressInField (const juce::KeyPress& key)
    {
        field().keyPressed (key);
        EXPECT_TRUE (pumpPostedMessages());
    }

    // Replaces the field's text and presses Return in it.
    void enterName (const juce::String& name)
    {
        field().setText (name, false);
        pressInField (juce::KeyPress (juce::KeyPress::returnKey));
    }

    PresetIdentity identity;
    juce::Label label;
    MiniPresetBrowser browser{ listShippedPresets() };
    juce::TextButton browserButton, closeButton, saveButton, saveAsButton, renameButton, deleteButton;
    juce::Component editorArea;
    EmbeddedModal modal;
    juce::TextEditor spareField;
    std::unique_ptr<Mivo1AudioProcessor> processor;
    std::unique_ptr<EditHistory> history;
    std::unique_ptr<CurrentPreset> preset;
    std::unique_ptr<PresetFiles> files;
    int layouts = 0;
};
