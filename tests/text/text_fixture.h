// The interface's text services on the fake font service and a fake device,
// with fonts and colours set by the test.
#pragma once

#include <gtest/gtest.h>

#include "engine/display_device.h"
#include "fake/fake_fonts.h"
#include "fake/fake_host.h"
#include "platform/services.h"
#include "platform/testing/scoped_services.h"
#include "runtime/interface.h"

class TextTest : public ::testing::Test {
protected:
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kBlack = 0xFF000000u;  // colour 2, the effect colour
    static constexpr uint32_t kRed = 0xFFFF0000u;

    TextTest() : device(&host, {}, platform::DeviceCaps{4096, 4096, 64.0f, true}) {
        gDevice = &device;
        ui.colours[0] = kWhite;
        ui.colours[1] = kRed;
        ui.colours[2] = kBlack;
        ui.colours[3] = 0x64123456u;  // alpha 100
    }
    ~TextTest() override { gDevice = nullptr; }

    // Font `number` of 12 points (16 pixels high, 8 wide per character).
    void SetFont(int number, int32_t style, int32_t points = 12) {
        delete ui.fonts[number];
        ui.fonts[number] = new CGameFont("Test Face", points, style);
        ui.fontStyles[number] = style;
    }

    int16_t Draw(const CInterface::TextRect& rect, const char* text, int32_t flags, int font = 0) {
        ui.BeginText();
        const int16_t lines = ui.DrawTextInRect(int16_t(font), rect, 0, text, 255, flags);
        ui.EndText();
        return lines;
    }

    fake::FakeFonts fontService;
    platform::ScopedServices installed{platform::InstalledServicesWith(&fontService)};
    fake::FakeHost host;
    fake::FakeDevice device;
    CInterface ui;
};
