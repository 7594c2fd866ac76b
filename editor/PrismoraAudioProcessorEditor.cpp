/*
 * Builds the editor's controls from the processor's parameters and keeps them in step with it.
 * Controls are tied to parameters by component name: the listeners look the parameter up by that
 * name on each user change and wrap slider drags in change gestures. A 50 ms timer reads the
 * parameters back into the controls and read-outs without notification, shows the notice button
 * when an update is flagged, and repaints. The sliders and enable button are created with new and
 * deleted by the destructor after their look-and-feels are detached.
 */
#include "PrismoraAudioProcessorEditor.h"
#include "DisplayLanguage.h"
#include "EditorImages.h"
#include "ParameterNames.h"

#include <cmath>

PrismoraAudioProcessorEditor::PrismoraAudioProcessorEditor (PrismoraAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      pluginProcessor (p)
{
    // The default look-and-feel is shared by the whole module, so this also
    // reaches the dialogs; it is set again by every editor and never undone.
    const auto language = prismora::displayLanguage();
    // An empty name leaves the default font as it is.
    const auto typeface = prismora::typefaceToSetFor (language, everythingTheDialogsDraw (language));

    if (typeface.isNotEmpty())
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (typeface);

    sliderLookAndFeel = std::make_unique<CustomLookAndFeel>();
    applySliderColours (*sliderLookAndFeel);

    const auto parameters = pluginProcessor.getParameters();

    // Each bool other than the enable switch, and each float other than the three phases, raises
    // its own warning box; a parameter of any other type is passed over silently.
    for (auto* parameter : parameters)
    {
        if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
        {
            if (toggle->paramID == prismora::names::enableId)
                addEnableButton (*toggle);
            else
                showParameterWarning (toggle->paramID);
        }

        if (auto* gain = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        {
            if (gain->paramID == prismora::names::phase1Id)
                phaseSlider1 = addPhaseSlider (*gain);
            else if (gain->paramID == prismora::names::phase2Id)
                phaseSlider2 = addPhaseSlider (*gain);
            else if (gain->paramID == prismora::names::phase3Id)
                phaseSlider3 = addPhaseSlider (*gain);
            else
                showParameterWarning (gain->paramID);
        }
    }

    const auto logo = EditorImages::logoImage();

    addAndMakeVisible (logoButton);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButton.setToggleState (true, juce::dontSendNotification);
    logoButton.addListener (this);
    // A hit-test alpha of 0 makes the whole bounds clickable, not just the logo's opaque pixels;
    // the same image with a clear overlay serves normal, over and down states.
    logoButton.setImages (false, false, false,
                          logo, 1.0f, juce::Colour (0x00000000),
                          logo, 1.0f, juce::Colour (0x00000000),
                          logo, 1.0f, juce::Colour (0x00000000),
                          0.0f);
    logoButton.setWantsKeyboardFocus (false);

    addAndMakeVisible (noticeButton);
    noticeButtonLookAndFeel = std::make_unique<CustomLookAndFeel_NoticationBtn>();
    noticeButton.setLookAndFeel (noticeButtonLookAndFeel.get());
    noticeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    noticeButton.setToggleState (true, juce::dontSendNotification);
    noticeButton.addListener (this);
    // Hidden until a timer tick finds the processor's update flag set.
    noticeButton.setVisible (false);

    // The look-and-feel draws its own symbol, but an image button only asks
    // it to draw while it holds a valid image.
    const auto noticeImage = EditorImages::logoImage();
    noticeButton.setImages (false, false, false,
                            noticeImage, 1.0f, juce::Colour (0x00000000),
                            noticeImage, 1.0f, juce::Colour (0x00000000),
                            noticeImage, 1.0f, juce::Colour (0x00000000),
                            0.0f);

    // setSize calls resized, which places the controls created above. The timer then ticks 20
    // times a second.
    setSize (800, 420);
    startTimer (50);
}

PrismoraAudioProcessorEditor::~PrismoraAudioProcessorEditor()
{
    // Stopped first so no tick touches the controls deleted below.
    stopTimer();

    // Detach first: the notice button's look-and-feel dies before the button.
    for (juce::Component* control : { (juce::Component*) enableButton, (juce::Component*) &noticeButton,
                                      (juce::Component*) phaseSlider1, (juce::Component*) phaseSlider2,
                                      (juce::Component*) phaseSlider3, (juce::Component*) &logoButton })
        if (control != nullptr)
            control->setLookAndFeel (nullptr);

    // The logo and notice buttons are members and are destroyed after this body; only these four
    // were made with new.
    delete enableButton;
    delete phaseSlider1;
    delete phaseSlider2;
    delete phaseSlider3;
}

void PrismoraAudioProcessorEditor::applySliderColours (juce::LookAndFeel& lf)
{
    lf.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFFFF0000));
    lf.setColour (juce::Slider::thumbColourId, juce::Colour (0xFFF2F2F2));
    lf.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00FFFFFF));
    lf.setColour (juce::Slider::trackColourId, juce::Colour (0xFF000000));
    lf.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFFFFFFF));
    lf.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFFF0000));
    // Reads the colours set just above, so the order matters: the on state swaps them, giving red
    // fill with white text.
    lf.setColour (juce::TextButton::buttonOnColourId, lf.findColour (juce::TextButton::textColourOffId));
    lf.setColour (juce::TextButton::textColourOnId, lf.findColour (juce::TextButton::buttonColourId));
}

void PrismoraAudioProcessorEditor::addEnableButton (juce::AudioProcessorParameter& parameter)
{
    // Only the first enable parameter gets a button; a later one with the same ID is ignored.
    if (enableButton != nullptr)
        return;

    auto* toggle = new juce::ToggleButton();
    // The name, cut to 100 characters, is what findBoolParameterByName matches later.
    toggle->setName (parameter.getName (100));
    // Shows on until the first tick reads the parameter.
    toggle->setToggleState (true, juce::dontSendNotification);
    toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    toggle->addListener (this);
    addAndMakeVisible (toggle);
    enableButtonLookAndFeel = std::make_unique<CustomLookAndFeel_EnableBtn>();
    toggle->setLookAndFeel (enableButtonLookAndFeel.get());
    toggle->setWantsKeyboardFocus (false);
    enableButton = toggle;
}

juce::Slider* PrismoraAudioProcessorEditor::addPhaseSlider (juce::AudioProcessorParameter& parameter)
{
    // The name is the binding key: the listeners find the parameter by it.
    auto* slider = new juce::Slider();
    slider->setName (parameter.getName (100));
    addAndMakeVisible (slider);
    slider->setSliderStyle (juce::Slider::LinearVertical);
    slider->addListener (this);
    // Steps of 0.001 over 0..1. A double-click resets to 0.5, which shows as 50.0 on the read-out.
    slider->setRange (0.0, 1.0, 0.001);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Relative drags, 500 px for the whole range; no jump to the click.
    slider->setMouseDragSensitivity (500);
    slider->setDoubleClickReturnValue (true, 0.5);
    slider->setSliderSnapsToMousePosition (false);
    slider->setLookAndFeel (sliderLookAndFeel.get());
    return slider;
}

void PrismoraAudioProcessorEditor::showParameterWarning (const juce::String& paramID)
{
    // What the framework's "OK" message box options hold, built by hand.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle ("ParamError")
                                      .withMessage ("paramID : " + paramID)
                                      .withButton (TRANS ("OK")),
                                  nullptr);
}

void PrismoraAudioProcessorEditor::resized()
{
    const auto toggleImage = EditorImages::enableButtonImage();
    const auto thumbImage = EditorImages::sliderThumbImage();
    const auto logo = EditorImages::logoImage();
    // Each slider is exactly as wide as its thumb image.
    const int sliderWidth = thumbImage.getWidth();

    if (enableButton != nullptr)
        enableButton->setBounds (22, 11, toggleImage.getWidth(), toggleImage.getHeight() / 2);

    // Sliders start 190 px apart, each 265 px tall from y 88.
    if (phaseSlider1 != nullptr)
        phaseSlider1->setBounds (140, 88, sliderWidth, 265);

    if (phaseSlider2 != nullptr)
        phaseSlider2->setBounds (330, 88, sliderWidth, 265);

    if (phaseSlider3 != nullptr)
        phaseSlider3->setBounds (520, 88, sliderWidth, 265);

    logoButton.setBounds (539, 12, logo.getWidth(), logo.getHeight());
    noticeButton.setBounds (770, 6, 24, 24);
}

//==============================================================================
juce::AudioProcessorParameter* PrismoraAudioProcessorEditor::findParameterByName (const juce::Component& control) const
{
    // A linear scan on each lookup. Names are compared cut to 100 characters, as the controls were
    // named, so two parameters sharing a name resolve to the first; no match gives nullptr.
    const auto parameters = pluginProcessor.getParameters();
    const auto name = control.getName();

    for (auto* parameter : parameters)
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}

juce::AudioParameterFloat* PrismoraAudioProcessorEditor::findFloatParameterByName (const juce::Component& control) const
{
    // Null both when no name matches and when the match is not a float parameter.
    return dynamic_cast<juce::AudioParameterFloat*> (findParameterByName (control));
}

juce::AudioParameterBool* PrismoraAudioProcessorEditor::findBoolParameterByName (const juce::Component& control) const
{
    return dynamic_cast<juce::AudioParameterBool*> (findParameterByName (control));
}

void PrismoraAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // The lookup fails for any slider not named after a float parameter, which then changes
    // nothing.
    auto* parameter = findFloatParameterByName (*slider);

    if (parameter == nullptr)
        return;

    // The assignment takes a plain value, converts it through the parameter's range, and notifies
    // the host.
    if (slider == phaseSlider1 || slider == phaseSlider2 || slider == phaseSlider3)
        *parameter = (float) slider->getValue();
}

void PrismoraAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    // Begin and end bracket the changes of one drag so a host can record them as a single
    // automation move.
    if (auto* parameter = findFloatParameterByName (*slider))
        parameter->beginChangeGesture();
}

void PrismoraAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = findFloatParameterByName (*slider))
        parameter->endChangeGesture();
}

void PrismoraAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &logoButton || button == &noticeButton)
    {
        showInfoDialog();
        return;
    }

    auto* parameter = findBoolParameterByName (*button);

    if (parameter == nullptr || button != enableButton)
        return;

    // The framework has already flipped the button: this is the user's choice.
    const bool on = button->getToggleState();

    parameter->beginChangeGesture();

    // The host is told only of a real change, but the gesture is still opened and closed.
    if (on != parameter->get())
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);

    parameter->endChangeGesture();
}

void PrismoraAudioProcessorEditor::timerCallback()
{
    // dontSendNotification keeps these writes from reaching buttonClicked and sliderValueChanged,
    // which would send the value back to the host.
    if (enableButton != nullptr)
        enableButton->setToggleState (pluginProcessor.enableParam->get(), juce::dontSendNotification);

    const std::pair<juce::Slider*, juce::AudioParameterFloat*> gains[] {
        { phaseSlider1, pluginProcessor.phaseParam1 },
        { phaseSlider2, pluginProcessor.phaseParam2 },
        { phaseSlider3, pluginProcessor.phaseParam3 } };
    double* readouts[] { &readoutValue1, &readoutValue2, &readoutValue3 };

    for (int i = 0; i < 3; ++i)
    {
        // A slider never finds NaN equal to itself and would post a change
        // again and again: a value that is not finite leaves the control and
        // its read-out as they are.
        if (! std::isfinite (gains[i].second->get()))
            continue;

        if (gains[i].first != nullptr)
            gains[i].first->setValue ((double) gains[i].second->get(), juce::dontSendNotification);

        *readouts[i] = (double) gains[i].second->get() * 100.0;
    }

    // Controls and read-out values stay current while hidden; only the repaint and notice check
    // wait until the editor is showing.
    if (! isShowing())
        return;

    noticeButton.setVisible (pluginProcessor.updateAvailable.load());
    repaint();
}
