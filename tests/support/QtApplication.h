// The Qt backend and the application object, started once for a whole test run: Qt allows one
// QApplication per process. Including this header is all a test program of the Qt backend needs.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Forms.h"
#include "QtForms.h"

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    widgets_ = std::make_unique<TQtWidgetSet>(argc_, argv_);
    app_ = std::make_unique<TApplication>(*widgets_);
    Application->Initialize();
  }
  void TearDown() override {
    app_.reset();
    widgets_.reset();
  }

 private:
  int argc_ = 1;
  char name_[16] = "stickpose_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<TQtWidgetSet> widgets_;
  std::unique_ptr<TApplication> app_;
};

/// Registered before main runs; GoogleTest owns it.
inline ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
