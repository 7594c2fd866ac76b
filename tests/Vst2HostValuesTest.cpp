// Audio blocks and parameter values from a careless or hostile VST2 host,
// through the built Prismora.so: the shared rows of Vst2ProcessRows.h and
// Vst2ParameterRows.h. Every row runs in its own test process, so one crash
// cannot hide another.

#include "Vst2ParameterRows.h"
#include "Vst2ProcessRows.h"
#include "Vst2TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

using namespace prismora::vst2test;
namespace vst2process = prismora::vst2process;
namespace vst2params = prismora::vst2params;

// Test names tell the rows apart; gtest's byte dump would only lengthen them.
namespace prismora::vst2process
{
    void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }
}

namespace prismora::vst2params
{
    void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }
}

//==============================================================================
class Vst2ProcessCall : public ::testing::TestWithParam<std::tuple<vst2process::Row, bool>> {};

TEST_P (Vst2ProcessCall, WritesOnlyWhatTheHostGaveAndKeepsWorking)
{
    const auto& [row, doublePrecision] = GetParam();

    Effect fx;
    const prismora::vst2record::Record plugin { fx.effect };

    if (doublePrecision)
        vst2process::run<double> (row, plugin);
    else
        vst2process::run<float> (row, plugin);
}

INSTANTIATE_TEST_SUITE_P (Rows, Vst2ProcessCall,
                          ::testing::Combine (::testing::ValuesIn (vst2process::rows()), ::testing::Values (false, true)),
                          [] (const auto& testCase)
                          {
                              return std::string (std::get<0> (testCase.param).name) + "_"
                                       + vst2process::precisionName (std::get<1> (testCase.param));
                          });

//==============================================================================
class Vst2ParameterValue : public ::testing::TestWithParam<vst2params::Row> {};

TEST_P (Vst2ParameterValue, OnlyFiniteValuesReachTheInstance)
{
    auto& host = RecordingHost::get();

    Effect fx;
    host.clear();
    vst2params::run (GetParam(), prismora::vst2record::Record { fx.effect });

    // The host's own changes are not reported back to it, whatever they were.
    for (const auto& call : host.calls (audioMasterAutomate))
        ADD_FAILURE() << "automation of parameter " << call.index << " with " << call.opt;
}

INSTANTIATE_TEST_SUITE_P (Rows, Vst2ParameterValue, ::testing::ValuesIn (vst2params::rows()),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
