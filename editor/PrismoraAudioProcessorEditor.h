/*
 * Declares the plug-in editor, which listens to its own sliders and buttons and polls the
 * processor on a timer. The processor is held by reference, and the framework requires it to
 * outlive the editor. Members are destroyed in reverse order of declaration, and the destructor's
 * detaching depends on that order.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "CustomLookAndFeel.h"
#include "PrismoraAudioProcessor.h"

#include <memory>

class PrismoraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Slider::Listener,
                                     public juce::Timer,
                                     public juce::Button::Listener
{
public:
    explicit PrismoraAudioProcessorEditor (PrismoraAudioProcessor&);
    ~PrismoraAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void timerCallback() override;

    void buttonClicked (juce::Button*) override;

private:
    void applySliderColours (juce::LookAndFeel&);
    void addEnableButton (juce::AudioProcessorParameter&);
    juce::Slider* addPhaseSlider (juce::AudioProcessorParameter&);
    // Static: it uses no editor state and may outlive the call that raised it.
    static void showParameterWarning (const juce::String& paramID);

    juce::AudioParameterFloat* findFloatParameterByName (const juce::Component&) const;
    juce::AudioParameterBool* findBoolParameterByName (const juce::Component&) const;
    juce::AudioProcessorParameter* findParameterByName (const juce::Component&) const;

    void drawValueReadout (juce::Graphics&, int x, double value);
    void drawReadoutCharacter (juce::Graphics&, int x, char c);

    struct AboutTexts    { juce::String title, text; };
    struct UpdateTexts   { juce::String title, message, yesButton, noButton; };

    static AboutTexts makeAboutTexts (bool japanese);
    static UpdateTexts makeUpdateTexts (bool japanese);
    static juce::String everythingTheDialogsDraw (const juce::String& language);

    void showInfoDialog();
    void showAboutBox (const juce::String& title, const juce::String& text);
    void onUpdateDialogClosed (int result, const juce::String& aboutTitle, const juce::String& aboutText);
    void onAboutBoxClosed (int result);

    PrismoraAudioProcessor& pluginProcessor;
    // Declared first among the owned look-and-feels, so it is destroyed last, after the destructor
    // body has deleted the sliders that use it.
    std::unique_ptr<CustomLookAndFeel> sliderLookAndFeel;
    // Owned despite being a raw pointer: created with new and deleted in the destructor; nullptr
    // when no enable parameter exists.
    juce::ToggleButton* enableButton = nullptr;
    juce::ImageButton logoButton { juce::String() };
    // Each stays nullptr if its parameter is missing, and every use tests for that.
    juce::Slider* phaseSlider1 = nullptr;
    juce::Slider* phaseSlider2 = nullptr;
    juce::Slider* phaseSlider3 = nullptr;
    // Nothing to show before the first tick: the read-outs start at zero.
    double readoutValue1 = 0.0;
    double readoutValue2 = 0.0;
    double readoutValue3 = 0.0;
    std::unique_ptr<CustomLookAndFeel_EnableBtn> enableButtonLookAndFeel;
    juce::ImageButton noticeButton { juce::String() };
    // Declared after noticeButton, so it is destroyed before the button.
    std::unique_ptr<CustomLookAndFeel_NoticationBtn> noticeButtonLookAndFeel;
    std::unique_ptr<juce::AlertWindow> updateWindow;
    std::unique_ptr<juce::AlertWindow> aboutWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrismoraAudioProcessorEditor)
};
