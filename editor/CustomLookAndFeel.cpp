#include "CustomLookAndFeel.h"
#include "EditorImages.h"

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    // No track of our own: the slot is part of the editor's background.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void CustomLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int,
                                                    float, float, float,
                                                    juce::Slider::SliderStyle, juce::Slider&)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Vertical sliders show the background picture; the editor has no horizontal ones.
}

void CustomLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                               float sliderPos, float minSliderPos, float maxSliderPos,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    const float radius = (float) getSliderThumbRadius (slider);

    if (style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V4::drawLinearSliderThumb (g, x, y, width, height, sliderPos,
                                                     minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto thumb = EditorImages::sliderThumbImage();
    const int w = thumb.getWidth();
    const int h = thumb.getHeight();
    const int half = h / 2;

    // Maps the track position onto the cap's travel, so the cap's top stands
    // two rows above the slider at the maximum and its bottom ends the track
    // at the minimum. Single precision, in this order, to land on the same pixels.
    float a = maxSliderPos - (float) half;
    a = a - radius;
    const float b = radius + maxSliderPos;
    a = a / b;
    a = a * sliderPos;
    a = a - radius;
    const int top = (int) a;

    g.drawImage (thumb, 0, top, w, h, 0, 0, w, h);
}

void CustomLookAndFeel_EnableBtn::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float, float,
                                               bool ticked, bool, bool, bool)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    const auto image = EditorImages::enableButtonImage();
    const int w = image.getWidth();
    const int half = image.getHeight() / 2;

    // Off in the upper half, on in the lower half.
    g.drawImage (image, 0, 0, w, half, 0, ticked ? half : 0, w, half);
}

void CustomLookAndFeel_NoticationBtn::drawImageButton (juce::Graphics& g, juce::Image*, int, int, int, int,
                                                       const juce::Colour&, float, juce::ImageButton&)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    juce::Path disc;
    disc.addEllipse (0.0f, 0.0f, 24.0f, 24.0f);
    g.setColour (juce::Colours::red);
    g.fillPath (disc);

    juce::Path mark;
    mark.addRectangle (10.0f, 4.0f, 4.0f, 10.0f);
    mark.addRectangle (10.0f, 17.0f, 4.0f, 4.0f);
    g.setColour (juce::Colours::white);
    g.fillPath (mark);
}
