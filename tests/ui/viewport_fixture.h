#pragma once
// A small viewport set up as the main window starts: camera at distance 5 looking at the centre,
// a white directional light from the camera's side, silver background; the model's meshes are
// built under Model. Settings, the texture set and the mesh lists are reset around each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bake/texture_set.h"
#include "model/model.h"
#include "settings/settings.h"
#include "ui/viewport3d.h"
#include "ui/viewport_meshes.h"

class ViewportTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 150;

  void SetUp() override {
    ResetSettingsToDefaults();
    viewport = std::make_unique<TViewport3D>();
    ASSERT_TRUE(viewport->HasOpenGL()) << viewport->Message().toStdString() << " (run under xvfb-run)";
    viewport->resize(kWidth, kHeight);
    TDummy& root = viewport->Root();
    Model = root.AddNew<TDummy>();
    Camera = root.AddNew<TCamera>();
    Camera->AngleOfView = 45;
    Camera->Position = {0, 0, -5};
    Light = root.AddNew<TLight>();
    Light->RotationAngle = {0, 180, 0};
    viewport->Camera = Camera;
  }

  void TearDown() override {
    // The lists must not keep objects of this viewport for the next test.
    if (Model) CSToDummyCube(TOBJStates{}, *Model);
    TxFree();
    viewport.reset();
    ResetSettingsToDefaults();
  }

  // Builds the meshes of S and a fresh texture set for it; the layers stay empty until the
  // caller fills them and calls ApplyTextures.
  void ShowModel(const TOBJStates& S) {
    CSToDummyCube(S, *Model);
    TxCreate(S.Count);
  }

  // Lays the texture set onto the meshes, as the idle rebuild does.
  void ApplyTextures(const TOBJStates& S) {
    TUVProfs profs;
    UVProfsSet(S, profs);
    TxToDummyCube(profs);
  }

  QImage Render() { return viewport->RenderToImage(); }

  std::unique_ptr<TViewport3D> viewport;
  TDummy* Model = nullptr;
  TCamera* Camera = nullptr;
  TLight* Light = nullptr;
};
