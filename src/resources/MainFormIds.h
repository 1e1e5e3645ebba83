#pragma once

#include "StandardIds.h"

namespace quillet {

// The File menu lists this many description sets opened last.
inline constexpr int kRecentSetCount = 5;

// Control and command ids of the main form (template 102, menu 132).
namespace ids {
inline constexpr int kExit = kIdOk;
inline constexpr int kCloseForm = kIdCancel;
inline constexpr int kNameList = 1001;
inline constexpr int kTraining = 1002;
inline constexpr int kValueCaption = 1003;
inline constexpr int kValueList = 1004;
inline constexpr int kAdd = 1005;
inline constexpr int kEditCommand = 1006; // command only: no control carries it
inline constexpr int kParameterization = 1007;
inline constexpr int kDelete = 1008;
inline constexpr int kDeleteAll = 1009;
inline constexpr int kSelectLine = 1010;
inline constexpr int kDescriptionList = 1011;
inline constexpr int kDeleteDescriptionParameter = 1012;
inline constexpr int kDeleteAllLines = 1013;
inline constexpr int kDeleteLine = 1014;
inline constexpr int kRecognition = 1015;
inline constexpr int kValueSelected = 1016;
inline constexpr int kComplete = 1017;
inline constexpr int kPositive = 1018;
inline constexpr int kNegative = 1019;
inline constexpr int kParametersGroup = 1020;
inline constexpr int kAssessmentGroup = 1021;
inline constexpr int kDescriptionNumber = 1027;
inline constexpr int kDescriptionGroup = 1028;
inline constexpr int kListing = 1033;
inline constexpr int kNewDescription = 32773;
inline constexpr int kHelpContents = 32774;
inline constexpr int kAbout = 32775;
inline constexpr int kOpenDescription = 57601;
// Composing from the keyboard: Return in the value list takes the value and goes back
// to the next parameter; Return in the name list goes on to the values.
inline constexpr int kTakeValueAndNext = 32850;
inline constexpr int kGoToValues = 32851;
// Ctrl+Return: Complete, then the next description starts at the first parameter.
inline constexpr int kCompleteAndRestart = 32852;
// Return in the listing: Select Line on the line of the caret, as a double click.
inline constexpr int kOpenCaretLine = 32853;
inline constexpr int kGoToLine = 32782;
inline constexpr int kSetSummary = 32783;
// Commands of the Edit menu.
inline constexpr int kUndo = 32780;
inline constexpr int kRedo = 32781;
// Shown, never enabled, once Undo let older steps go to bound the disk its copies take.
inline constexpr int kStepsLetGo = 32788;
// File: the description sets opened last, the newest first, from this id on.
inline constexpr int kFirstRecentSet = 32790;
// The item the form adds to the window's system menu.
inline constexpr unsigned kAboutSysCommand = 16;

// The names by which scripts call the controls a user acts on, in template order.
inline constexpr NamedId kControlNames[] = {
    {kCloseForm, "Close Form"},
    {kNameList, "Name"},
    {kTraining, "Training"},
    {kValueList, "Value"},
    {kAdd, "Add"},
    {kValueSelected, "Value Selected"},
    {kComplete, "Complete"},
    {kPositive, "Positive"},
    {kNegative, "Negative"},
    {kParameterization, "Parameterization"},
    {kDelete, "Delete"},
    {kDeleteAll, "Delete All Parameters"},
    {kSelectLine, "Select Line"},
    {kDescriptionList, "Description"},
    {kDeleteDescriptionParameter, "Delete Parameter"},
    {kDeleteAllLines, "Delete All Lines"},
    {kListing, "Listing"},
    {kDeleteLine, "Delete Line"},
    {kRecognition, "Recognition"},
};

// The names of the menu items and keys.
inline constexpr NamedId kCommandNames[] = {
    {kExit, "Exit"},
    {kCloseForm, "Close Form"},
    {kNewDescription, "New"},
    {kOpenDescription, "Open"},
    {kSetSummary, "Set Summary"},
    {kUndo, "Undo"},
    {kRedo, "Redo"},
    {kStepsLetGo, "Older Steps Let Go"},
    {kGoToLine, "Go to Line"},
    {kHelpContents, "Contents"},
    {kAbout, "About"},
    {kCommandHelp, "Help"},
    {kEditCommand, "Edit Parameter"},
    {kTakeValueAndNext, "Take Value"},
    {kGoToValues, "Go to Values"},
    {kCompleteAndRestart, "Complete and Restart"},
    {kOpenCaretLine, "Open Caret Line"},
    {kFirstRecentSet, "Recent 1"},
    {kFirstRecentSet + 1, "Recent 2"},
    {kFirstRecentSet + 2, "Recent 3"},
    {kFirstRecentSet + 3, "Recent 4"},
    {kFirstRecentSet + 4, "Recent 5"},
};
static_assert(kFirstRecentSet + kRecentSetCount - 1 == kCommandNames[21].id,
              "one name for each recent set");

// The ids of the window that scripts do not call: captions and frames.
inline constexpr int kUnnamedIds[] = {kValueCaption, kParametersGroup, kAssessmentGroup,
                                      kDescriptionNumber, kDescriptionGroup};

static_assert(IdsDiffer(kControlNames) && NamesDiffer(kControlNames));
static_assert(IdsDiffer(kCommandNames) && NamesDiffer(kCommandNames));
} // namespace ids

} // namespace quillet
