#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The three gain sliders: a fader-cap picture over the slot in the background.
struct CustomLookAndFeel : public juce::LookAndFeel_V4
{
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle, juce::Slider&) override;

    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;
};

// The on/off switch: one half of a two-state picture.
struct CustomLookAndFeel_EnableBtn : public juce::LookAndFeel_V4
{
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

// The new-version notice: a red disc with a white exclamation mark.
struct CustomLookAndFeel_NoticationBtn : public juce::LookAndFeel_V4
{
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;
};
