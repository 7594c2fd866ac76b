/*
 * Drives the editor's sliders and switch with made-up mouse events and checks, through a
 * ParameterRecorder on the processor, the gesture and value messages the host would hear. Each
 * fixture test opens an editor and waits until the first tick has copied the parameters into the
 * controls. Only then is the recorder attached, so that tick's own updates are not counted. The
 * tests check that host automation reaches the controls without echo, that each drag, double
 * click, alt-click, wheel move or switch click forms one begin/end pair around its values, and
 * that a control's component name picks the parameter it drives.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
    using Events = std::vector<std::string>;

    // Event and original component are both c. downAt is the mouse-down point that drag logic
    // measures from, and dragged tells the slider whether the pointer moved since that down.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt,
                              juce::ModifierKeys mods, int clicks = 1, bool dragged = false)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(),
                 clicks, dragged };
    }

    // Held for the down and drag events; the mouse-up in drag passes no buttons, because the
    // button has been let go by then.
    const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    // Drags a slider vertically by `pixels` (negative: upwards), in steps.
    void drag (juce::Slider& s, float pixels, int steps = 10)
    {
        const juce::Point<float> start { 70.0f, 150.0f };
        s.mouseDown (mouseAt (s, start, start, leftButton));

        // Step i sits pixels * i / steps from the start, so -250 in 10 steps passes -25, -50, …
        // -250. With pixels at 0, dragged stays false and the whole drag acts as a plain click.
        for (int i = 1; i <= steps; ++i)
            s.mouseDrag (mouseAt (s, start.translated (0.0f, pixels * (float) i / (float) steps), start, leftButton, 1, pixels != 0.0f));

        s.mouseUp (mouseAt (s, start.translated (0.0f, pixels), start, juce::ModifierKeys(), 1, pixels != 0.0f));
    }

    struct EditorBinding : ::testing::Test
    {
        void SetUp() override
        {
            h.openEditor();
            // The first tick brings the controls to the parameters.
            pumpUntil ([this] { return h.slider (1).getValue() == 0.0 && h.enableButton().getToggleState(); }, 2000);
            // A few more ticks before the recorder is created, so its event list starts without
            // traffic from opening the editor.
            pump (60);
            recorder = std::make_unique<ParameterRecorder> (*h.processor);
        }

        void TearDown() override
        {
            recorder.reset();
            dismissAllAlerts();
        }

        EditorHarness h;
        std::unique_ptr<ParameterRecorder> recorder;
    };
}

TEST_F (EditorBinding, HostAutomationReachesControlsWithoutEcho)
{
    h.processor->phaseParam2->setValueNotifyingHost (0.25f);
    h.processor->enableParam->setValueNotifyingHost (0.0f);
    // Clearing after the host's own changes leaves only what the editor sends back while following
    // them, which must be nothing.
    recorder->events.clear();

    // One tick brings them; a loaded machine may delay the tick itself.
    EXPECT_TRUE (pumpUntil ([&] { return h.slider (2).getValue() == 0.25 && ! h.enableButton().getToggleState(); }, 2000));
    pump (60);
    // The stream after EXPECT_TRUE is evaluated only on failure, so front() is read only when the
    // list is not empty.
    EXPECT_TRUE (recorder->events.empty()) << recorder->events.front();
}

TEST_F (EditorBinding, ConstructionStateUntilTheFirstTick)
{
    h.processor->enableParam->setValueNotifyingHost (0.0f);
    h.processor->phaseParam1->setValueNotifyingHost (0.7f);
    h.closeEditor();
    h.openEditor();

    // Until the editor's first tick it shows its construction defaults, switch on and slider at 0,
    // although the parameters were set to off and 0.7 before it opened.
    EXPECT_TRUE (h.enableButton().getToggleState());
    EXPECT_EQ (h.slider (1).getValue(), 0.0);

    EXPECT_TRUE (pumpUntil ([&] { return ! h.enableButton().getToggleState(); }, 2000));
    EXPECT_NEAR (h.slider (1).getValue(), 0.7, 1e-6);
}

TEST_F (EditorBinding, DragIsOneGestureWithValuesInside)
{
    drag (h.slider (3), -250.0f);   // 500 px cover the range: half of it

    // At least one value between begin and end, each formatted to three decimals.
    ASSERT_GE (recorder->events.size(), 3u);
    EXPECT_EQ (recorder->events.front(), "begin kvPhase3");
    EXPECT_EQ (recorder->events.back(), "end kvPhase3");

    for (size_t i = 1; i + 1 < recorder->events.size(); ++i)
        EXPECT_EQ (recorder->events[i].rfind ("value kvPhase3 ", 0), 0u) << recorder->events[i];

    // -250 px at a drag sensitivity of 500 moves 0.5 of the 0–1 range, so the last value before
    // end is 0.500.
    EXPECT_EQ (recorder->events[recorder->events.size() - 2], "value kvPhase3 0.500");
    EXPECT_FLOAT_EQ (h.processor->phaseParam3->get(), 0.5f);

    // Upwards increases; 500 px take it from 0 to 1; no jump on a plain click.
    recorder->events.clear();
    drag (h.slider (1), -500.0f);
    EXPECT_FLOAT_EQ (h.processor->phaseParam1->get(), 1.0f);

    recorder->events.clear();
    drag (h.slider (2), 0.0f);
    EXPECT_EQ (recorder->events, (Events { "begin kvPhase2", "end kvPhase2" }));
    // A zero drag is begin and end with no value, and the parameter stays at 0.
    EXPECT_EQ (h.processor->phaseParam2->get(), 0.0f);
}

TEST_F (EditorBinding, DoubleClickAltClickAndWheelAreGestures)
{
    auto& s = h.slider (2);
    const juce::Point<float> at { 70.0f, 100.0f };

    s.mouseDoubleClick (mouseAt (s, at, at, leftButton, 2));
    // The double-click return value is 0.5, sent as one gesture with one value.
    EXPECT_EQ (recorder->events, (Events { "begin kvPhase2", "value kvPhase2 0.500", "end kvPhase2" }));

    h.processor->phaseParam1->setValueNotifyingHost (0.2f);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (h.slider (1).getValue() - 0.2) < 1e-6; }, 2000));
    // Cleared after slider 1 has caught up, so the host's 0.2 is not among the recorded events.
    recorder->events.clear();

    auto& s1 = h.slider (1);
    s1.mouseDown (mouseAt (s1, at, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    s1.mouseUp (mouseAt (s1, at, at, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
    // Alt-click also returns to 0.5, in the same begin/value/end shape as the double click.
    EXPECT_EQ (recorder->events, (Events { "begin kvPhase1", "value kvPhase1 0.500", "end kvPhase1" }));

    recorder->events.clear();
    // deltaY 0.1 upwards, not reversed, smooth or inertial; one wheel move is one whole gesture.
    juce::MouseWheelDetails wheel { 0.0f, 0.1f, false, false, false };
    auto& s3 = h.slider (3);
    s3.mouseWheelMove (mouseAt (s3, at, at, juce::ModifierKeys()), wheel);
    ASSERT_EQ (recorder->events.size(), 3u);
    EXPECT_EQ (recorder->events[0], "begin kvPhase3");
    EXPECT_EQ (recorder->events[1].rfind ("value kvPhase3 ", 0), 0u);
    EXPECT_EQ (recorder->events[2], "end kvPhase3");
    EXPECT_GT (h.processor->phaseParam3->get(), 0.0f);
}

TEST_F (EditorBinding, SwitchClickSendsOneValueBetweenGestures)
{
    auto& toggle = h.enableButton();
    ASSERT_TRUE (toggle.getToggleState());

    toggle.triggerClick();
    pump (20);
    EXPECT_EQ (recorder->events, (Events { "begin Enable", "value Enable 0.000", "end Enable" }));
    EXPECT_FALSE (h.processor->enableParam->get());

    recorder->events.clear();
    toggle.triggerClick();
    pump (20);
    EXPECT_EQ (recorder->events, (Events { "begin Enable", "value Enable 1.000", "end Enable" }));

    // The host turned it off a moment ago and the switch still shows on: the
    // click agrees with the parameter, so the gesture carries no value.
    // (The timer is held so that no tick comes between.)
    auto& timer = dynamic_cast<juce::Timer&> (*h.editor);
    // With the timer stopped, no tick can move the switch to off between the host's change and the
    // click, so the switch still shows on while the parameter is off.
    timer.stopTimer();
    h.processor->enableParam->setValueNotifyingHost (0.0f);
    recorder->events.clear();
    toggle.triggerClick();
    pump (20);
    EXPECT_EQ (recorder->events, (Events { "begin Enable", "end Enable" }));
    // Restarted so a tick can bring the switch to the parameter's off state within the pump that
    // follows.
    timer.startTimer (50);
    pump (70);
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (EditorBinding, ComponentNameIsTheBindingKey)
{
    auto& s1 = h.slider (1);

    // Renamed after another gain: it now drives that parameter.
    s1.setName ("kvPhase2");
    drag (s1, -100.0f);
    EXPECT_EQ (recorder->events.front(), "begin kvPhase2");
    EXPECT_EQ (recorder->events.back(), "end kvPhase2");
    // -100 px over a sensitivity of 500 gives 0.2, and it lands on kvPhase2 while kvPhase1 stays
    // at 0.
    EXPECT_FLOAT_EQ (h.processor->phaseParam2->get(), 0.2f);
    EXPECT_EQ (h.processor->phaseParam1->get(), 0.0f);

    // The first parameter with the name is a bool: the lookup gives nothing.
    recorder->events.clear();
    s1.setName ("Enable");
    drag (s1, -100.0f);
    EXPECT_TRUE (recorder->events.empty());

    // Names are compared whole and case-sensitively.
    s1.setName ("kvphase1");
    drag (s1, -100.0f);
    EXPECT_TRUE (recorder->events.empty());
}

TEST (EditorBindingNames, LongAndDuplicateNames)
{
    const juce::String longName = juce::String::repeatedString ("n", 120);

    // Adds two floats after the usual four: index 4 carries the long name, index 5 the duplicate
    // name "kvPhase1".
    struct Extras : PrismoraAudioProcessor
    {
        explicit Extras (const juce::String& name)
        {
            addParameter (new juce::AudioParameterFloat (juce::ParameterID { "kvLong", 0 }, name, 0.0f, 1.0f, 0.0f));
            addParameter (new juce::AudioParameterFloat (juce::ParameterID { "kvCopy", 0 }, "kvPhase1", 0.0f, 1.0f, 0.0f));
        }
    };

    EditorHarness h;
    h.processor = std::make_unique<Extras> (longName);
    h.openEditor();
    // Both extra parameters are unexpected by the editor, so their warnings are cleared before the
    // recording starts.
    dismissAllAlerts();
    pump (60);
    ParameterRecorder recorder (*h.processor);

    // Of two parameters named alike only the first is ever found.
    drag (h.slider (1), -100.0f);
    EXPECT_FLOAT_EQ (h.processor->phaseParam1->get(), 0.2f);
    // Index 5 is the copy named "kvPhase1"; it keeps its default while the real gain moves.
    EXPECT_EQ (h.processor->getParameters()[5]->getValue(), 0.0f);

    // A name over 100 characters is compared by its first 100 only.
    recorder.events.clear();
    auto& s2 = h.slider (2);
    s2.setName (longName);
    drag (s2, -100.0f);
    EXPECT_TRUE (recorder.events.empty());

    s2.setName (longName.substring (0, 100));
    drag (s2, -100.0f);
    // The gesture is reported under the 100-character name, which is the name the lookup compared.
    EXPECT_EQ (recorder.events.front(), "begin " + longName.substring (0, 100).toStdString());
}

TEST_F (EditorBinding, NoticeButtonFollowsUpdateFlagOnlyWhileShowing)
{
    auto& notice = h.noticeButton();
    h.processor->updateAvailable = true;
    // The parameter change comes with the flag, so the slider catching up proves ticks ran while
    // the notice stayed hidden.
    h.processor->phaseParam1->setValueNotifyingHost (0.4f);

    // Hidden editor: controls follow, the notice button does not.
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (h.slider (1).getValue() - 0.4) < 1e-6; }, 2000));
    pump (120);
    EXPECT_FALSE (notice.isVisible());

    h.showOnDesktop();
    ASSERT_TRUE (pumpUntil ([&] { return notice.isVisible(); }, 500));

    h.processor->updateAvailable = false;
    ASSERT_TRUE (pumpUntil ([&] { return ! notice.isVisible(); }, 500));

    // Hidden again: the visibility stays what it was.
    h.processor->updateAvailable = true;
    h.editor->setVisible (false);
    pump (150);
    EXPECT_FALSE (notice.isVisible());
}
