// The Qt backend and the application object, started once for a whole test run: Qt allows one
// QApplication per process. Including this header is all a test program of the Qt backend needs.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Forms.h"
#include "QtForms.h"

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A state folder of the run's own: the window keeps its recovery copy there.
    char folder[] = "/tmp/stickpose-state-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    state_ = folder;
    setenv("XDG_STATE_HOME", folder, 1);
    widgets_ = std::make_unique<TQtWidgetSet>(argc_, argv_);
    app_ = std::make_unique<TApplication>(*widgets_);
    Application->Initialize();
  }
  void TearDown() override {
    app_.reset();
    widgets_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(state_, ignored);
  }

 private:
  int argc_ = 1;
  char name_[16] = "stickpose_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<TQtWidgetSet> widgets_;
  std::unique_ptr<TApplication> app_;
  std::string state_;
};

/// Registered before main runs; GoogleTest owns it.
inline ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
