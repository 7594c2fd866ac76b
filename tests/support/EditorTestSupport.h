#pragma once

// Shared by the editor's GUI tests: the framework's GUI set up once per
// program under the virtual display, a message pump, and a processor whose
// update check fails at once.

#include <PrismoraAudioProcessor.h>
#include <PrismoraAudioProcessorEditor.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace editortest
{
    // Runs the message loop for about `milliseconds`.
    void pump (int milliseconds);

    // Runs the message loop until `done` holds or `timeoutMs` passes.
    bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 3000);

    // A processor with its editor, as a host holds them.
    struct EditorHarness
    {
        EditorHarness();
        ~EditorHarness();

        void openEditor();
        void closeEditor();
        void showOnDesktop();
        void finishUpdateCheck();

        juce::Slider& slider (int index) const;     // 1 to 3
        juce::ToggleButton& enableButton() const;
        juce::ImageButton& logoButton() const;
        juce::ImageButton& noticeButton() const;

        std::unique_ptr<PrismoraAudioProcessor> processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    // Records gestures and values sent to the parameters, in order:
    // "begin kvPhase2", "value kvPhase2 0.500", "end kvPhase2".
    struct ParameterRecorder : juce::AudioProcessorParameter::Listener
    {
        explicit ParameterRecorder (juce::AudioProcessor&);
        ~ParameterRecorder() override;

        void parameterValueChanged (int index, float newValue) override;
        void parameterGestureChanged (int index, bool starting) override;

        std::vector<std::string> events;
        juce::AudioProcessor& processor;
    };

    // The alert windows now on screen, front first.
    std::vector<juce::AlertWindow*> visibleAlertWindows();

    struct AlertContents
    {
        juce::String title, message;
        juce::StringArray buttons;
        std::vector<int> results;
        bool anyShortcut = false;   // Return, Escape, space or a letter on a button
        juce::MessageBoxIconType icon;
    };

    AlertContents readAlert (juce::AlertWindow&);
    juce::TextButton* findAlertButton (juce::AlertWindow&, const juce::String& text);

    // Closes every alert window left open by a test.
    void dismissAllAlerts();

    // Sets LANGUAGE, LC_ALL, LC_MESSAGES and LANG for its lifetime (null
    // unsets one) and puts back what was there.
    struct ScopedLocaleEnvironment
    {
        ScopedLocaleEnvironment (const char* language, const char* lcAll, const char* lcMessages, const char* lang);
        ~ScopedLocaleEnvironment();

        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    };

    // Pixels within `area` that stand out from `ground`: the ink of text.
    int inkPixels (const juce::Image&, juce::Rectangle<int> area, juce::Colour ground);

    juce::File artefactFolder();
    void saveArtefact (const juce::Image&, const juce::String& name);
}
