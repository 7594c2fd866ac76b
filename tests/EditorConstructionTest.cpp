/*
 * Checks the editor as it is built: its size, its six children in creation order with fixed
 * bounds, the slider settings, the look-and-feels and colour table, and the typeface chosen by
 * display language. ProcessorWithExtras runs a callback in its constructor, after the base
 * processor has been built, to add parameters the editor does not expect. For each such float or
 * bool, the editor is expected to show one warning alert naming the ID and still build its usual
 * controls. A last test opens and closes the editor a hundred times, checking each time that the
 * processor reports the active editor.
 */
#include "EditorTestSupport.h"

#include <DisplayLanguage.h>

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
    // A processor with extra parameters after the usual four.
    struct ProcessorWithExtras : PrismoraAudioProcessor
    {
        // The callback runs in the constructor body, after the base processor's own parameters
        // exist, so the extras come after them in the parameter list.
        explicit ProcessorWithExtras (std::function<void (PrismoraAudioProcessor&)> addExtras)
        {
            addExtras (*this);
        }
    };

    // An int parameter is neither bool nor float; the row that adds one expects no alert for it.
    struct OtherKindOfParameter : juce::AudioParameterInt
    {
        OtherKindOfParameter() : juce::AudioParameterInt (juce::ParameterID { "kvCount", 0 }, "Count", 0, 10, 0) {}
    };
}

TEST (EditorConstruction, ControlsNamesBoundsAndSettings)
{
    EditorHarness h;
    h.openEditor();
    auto& editor = *h.editor;

    EXPECT_EQ (editor.getWidth(), 800);
    EXPECT_EQ (editor.getHeight(), 420);
    EXPECT_FALSE (editor.isResizable());

    // Back to front, in the order of creation.
    ASSERT_EQ (editor.getNumChildComponents(), 6);
    // Enable switch, three sliders, logo, then notice button; logo and notice have empty names,
    // and the notice starts hidden.
    const struct { const char* name; juce::Rectangle<int> bounds; bool visible; } rows[] {
        { "Enable",   { 22, 11, 54, 54 },    true },
        { "kvPhase1", { 140, 88, 140, 265 }, true },
        { "kvPhase2", { 330, 88, 140, 265 }, true },
        { "kvPhase3", { 520, 88, 140, 265 }, true },
        { "",         { 539, 12, 253, 54 },  true },
        { "",         { 770, 6, 24, 24 },    false } };

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        auto* child = editor.getChildComponent (i);
        EXPECT_EQ (child->getName(), rows[i].name);
        EXPECT_EQ (child->getBounds(), rows[i].bounds);
        EXPECT_EQ (child->isVisible(), rows[i].visible);
    }

    EXPECT_TRUE (h.enableButton().getToggleState());
    EXPECT_EQ (h.enableButton().getButtonText(), "");
    EXPECT_FALSE (h.enableButton().getWantsKeyboardFocus());
    EXPECT_FALSE (h.logoButton().getWantsKeyboardFocus());
    EXPECT_TRUE (h.noticeButton().getWantsKeyboardFocus());
    EXPECT_TRUE (h.logoButton().getToggleState());
    // Logo and notice are image buttons whose toggle state is on after construction.
    EXPECT_TRUE (h.noticeButton().getToggleState());
    EXPECT_TRUE (h.logoButton().getNormalImage().isValid());
    EXPECT_TRUE (h.noticeButton().getNormalImage().isValid());

    for (int i = 1; i <= 3; ++i)
    {
        SCOPED_TRACE (i);
        auto& s = h.slider (i);
        EXPECT_EQ (s.getSliderStyle(), juce::Slider::LinearVertical);
        EXPECT_EQ (s.getMinimum(), 0.0);
        EXPECT_EQ (s.getMaximum(), 1.0);
        EXPECT_EQ (s.getInterval(), 0.001);
        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
        // 500 px of drag cover the whole 0–1 range, the figure the binding tests' drags are
        // measured in.
        EXPECT_EQ (s.getMouseDragSensitivity(), 500);
        EXPECT_TRUE (s.isDoubleClickReturnEnabled());
        EXPECT_EQ (s.getDoubleClickReturnValue(), 0.5);
        EXPECT_FALSE (s.getSliderSnapsToMousePosition());
        EXPECT_FALSE (s.getVelocityBasedMode());
        EXPECT_EQ (s.getValue(), 0.0);
        EXPECT_NE (dynamic_cast<CustomLookAndFeel*> (&s.getLookAndFeel()), nullptr);
        // All three sliders share one look-and-feel instance, the one whose colours are checked
        // below.
        EXPECT_EQ (&s.getLookAndFeel(), &h.slider (1).getLookAndFeel());
    }

    EXPECT_NE (dynamic_cast<CustomLookAndFeel_EnableBtn*> (&h.enableButton().getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<CustomLookAndFeel_NoticationBtn*> (&h.noticeButton().getLookAndFeel()), nullptr);
    // The logo keeps the framework's default look-and-feel, the same shared object the typeface
    // tests read.
    EXPECT_EQ (&h.logoButton().getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());

    // The eight colours stay in the slider look-and-feel's table.
    auto& lf = h.slider (1).getLookAndFeel();
    EXPECT_EQ (lf.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xFFFF0000));
    EXPECT_EQ (lf.findColour (juce::Slider::thumbColourId), juce::Colour (0xFFF2F2F2));
    EXPECT_EQ (lf.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0x00FFFFFF));
    EXPECT_EQ (lf.findColour (juce::Slider::trackColourId), juce::Colour (0xFF000000));
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (lf.findColour (juce::TextButton::textColourOffId), juce::Colour (0xFFFF0000));
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFFFF0000));
    EXPECT_EQ (lf.findColour (juce::TextButton::textColourOnId), juce::Colour (0xFFFFFFFF));

    // A later size change moves nothing.
    editor.setSize (800, 420);
    editor.resized();
    // Calling resized again at the same size leaves slider 3 at its construction bounds.
    EXPECT_EQ (h.slider (3).getBounds(), (juce::Rectangle<int> { 520, 88, 140, 265 }));
    // With only the usual four parameters no warning is shown.
    EXPECT_TRUE (visibleAlertWindows().empty());
}

TEST (EditorConstruction, NoticeButtonTakesClicksWhereItOverlapsTheLogo)
{
    EditorHarness h;
    h.openEditor();
    h.editor->setVisible (true);   // hit tests look at visible components only
    // (780, 20) lies in the logo's rectangle (x 539–791, y 12–65) and in the notice's (x 770–793,
    // y 6–29).
    const juce::Point<int> overlap { 780, 20 };

    EXPECT_EQ (h.editor->getComponentAt (overlap), &h.logoButton());
    // The logo reacts over its whole rectangle, transparent corners too.
    EXPECT_EQ (h.editor->getComponentAt (540, 13), &h.logoButton());

    h.noticeButton().setVisible (true);
    // Once shown, the notice wins at the overlap, being created later and so in front of the logo.
    EXPECT_EQ (h.editor->getComponentAt (overlap), &h.noticeButton());
}

TEST (EditorConstruction, TypefaceChoiceByDisplayLanguage)
{
    // Only lower-case "zh" and "ja" tags, with or without a region, pick a face; zh-TW gets the
    // same face as zh-CN.
    const struct { const char* language; const char* typeface; } rows[] {
        { "zh-CN", "Microsoft YaHei UI" }, { "zh", "Microsoft YaHei UI" }, { "zh-TW", "Microsoft YaHei UI" },
        { "ja-JP", "Meiryo UI" }, { "ja", "Meiryo UI" },
        // No change: other languages, upper case, empty.
        { "en-US", "" }, { "ko-KR", "" }, { "ZH-CN", "" }, { "JA-JP", "" }, { "", "" } };

    for (const auto& row : rows)
        EXPECT_EQ (prismora::defaultTypefaceFor (row.language), row.typeface) << row.language;
}

// The framework offers no way to read the name back; what the default
// look-and-feel then resolves for its sans-serif font shows whether the
// editor set one.
TEST (EditorConstruction, EditorSetsTheTypefaceOnTheSharedLookAndFeel)
{
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    auto resolvedName = [&] { return lf.getTypefaceForFont (juce::Font (14.0f))->getName(); };

    // Read before any editor has set a name, as the baseline the other languages must leave
    // unchanged.
    const auto untouched = resolvedName();

    for (const char* language : { "en-US", "ko-KR", "ZH-CN", "" })
    {
        prismoraTestSetDisplayLanguage (language);
        EditorHarness h;
        h.openEditor();
        EXPECT_EQ (resolvedName(), untouched) << language;
    }

    // "Meiryo UI" is no font of this machine: an installed Japanese face
    // takes its place, and the setting has reached the shared look-and-feel.
    prismoraTestSetDisplayLanguage ("ja-JP");
    {
        EditorHarness h;
        h.openEditor();
    }
    // Taken after the Japanese editor is gone, so the face set on the shared look-and-feel
    // outlives the editor.
    const auto afterJapanese = resolvedName();
    EXPECT_NE (afterJapanese, untouched);
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (afterJapanese)) << afterJapanese;

    // A later English editor leaves it as it is.
    prismoraTestSetDisplayLanguage ("en-US");
    {
        EditorHarness h;
        h.openEditor();
    }
    EXPECT_EQ (resolvedName(), afterJapanese);

    // The default look-and-feel is shared by the whole process, so the hook and the sans-serif
    // name are reset for the tests after this one.
    prismoraTestSetDisplayLanguage (nullptr);
    lf.setDefaultSansSerifTypefaceName ({});
}

TEST (EditorConstruction, UnexpectedParametersWarnAndBuildTheRest)
{
    // Each row gives the extras to add and the IDs its alerts must name: a near-miss of the switch
    // ID, a gain beyond the third, and a kind with no alert.
    const struct { const char* label; std::function<void (PrismoraAudioProcessor&)> extras; std::vector<std::string> ids; } rows[] {
        { "bool", [] (PrismoraAudioProcessor& p) { p.addParameter (new juce::AudioParameterBool (juce::ParameterID { "kvMute", 0 }, "Mute", false)); },
          { "kvMute" } },
        { "float", [] (PrismoraAudioProcessor& p) { p.addParameter (new juce::AudioParameterFloat (juce::ParameterID { "kvEnable2", 0 }, "x", 0.0f, 1.0f, 0.0f)); },
          { "kvEnable2" } },
        { "two", [] (PrismoraAudioProcessor& p) {
              p.addParameter (new juce::AudioParameterBool (juce::ParameterID { "kvA", 0 }, "A", false));
              p.addParameter (new juce::AudioParameterFloat (juce::ParameterID { "kvPhase4", 0 }, "kvPhase4", 0.0f, 1.0f, 0.0f)); },
          { "kvA", "kvPhase4" } },
        { "other kind", [] (PrismoraAudioProcessor& p) { p.addParameter (new OtherKindOfParameter()); },
          {} } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        EditorHarness h;
        h.processor = std::make_unique<ProcessorWithExtras> (row.extras);
        h.openEditor();

        // The five controls exist as usual.
        ASSERT_EQ (h.editor->getNumChildComponents(), 6);
        EXPECT_EQ (h.slider (3).getName(), "kvPhase3");

        auto alerts = visibleAlertWindows();
        // One alert for each unexpected bool or float, none for the int.
        ASSERT_EQ (alerts.size(), row.ids.size());

        std::vector<std::string> shown;

        for (auto* alert : alerts)
        {
            const auto contents = readAlert (*alert);
            EXPECT_EQ (contents.title, "ParamError");
            EXPECT_EQ (contents.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (contents.buttons, juce::StringArray ("OK"));
            EXPECT_TRUE (contents.message.startsWith ("paramID : "));
            shown.push_back (contents.message.fromFirstOccurrenceOf ("paramID : ", false, false).toStdString());
        }

        // Sorted so the test does not depend on the order in which alerts are found.
        std::sort (shown.begin(), shown.end());
        EXPECT_EQ (shown, row.ids);

        dismissAllAlerts();
        EXPECT_TRUE (visibleAlertWindows().empty());
    }
}

// A float parameter whose ID is "kvEnable" gets no control: IDs are matched
// within their kind only.
TEST (EditorConstruction, FloatWithTheSwitchIdIsUnexpected)
{
    struct FloatSwitchProcessor : PrismoraAudioProcessor
    {
        FloatSwitchProcessor() { addParameter (new juce::AudioParameterFloat (juce::ParameterID { "kvEnable", 0 }, "Switch", 0.0f, 1.0f, 0.0f)); }
    };

    // The framework refuses duplicate IDs only in debug builds.
   #if ! JUCE_DEBUG
    EditorHarness h;
    h.processor = std::make_unique<FloatSwitchProcessor>();
    h.openEditor();

    // Six children as usual; the float with the switch's ID gets no control and one warning.
    EXPECT_EQ (h.editor->getNumChildComponents(), 6);
    auto alerts = visibleAlertWindows();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (readAlert (*alerts[0]).message, "paramID : kvEnable");
    dismissAllAlerts();
   #else
    GTEST_SKIP() << "duplicate parameter IDs assert in debug builds";
   #endif
}

TEST (EditorConstruction, OpenAndCloseManyTimes)
{
    EditorHarness h;

    for (int i = 0; i < 100; ++i)
    {
        h.openEditor();
        ASSERT_NE (h.editor, nullptr);
        EXPECT_EQ (h.processor->getActiveEditor(), h.editor.get());

        // Every tenth editor is shown and ticks are pumped, so closing also happens with timers
        // and painting in play.
        if (i % 10 == 0)
        {
            h.showOnDesktop();
            pump (60);
        }

        h.closeEditor();
        EXPECT_EQ (h.processor->getActiveEditor(), nullptr);
    }
}
