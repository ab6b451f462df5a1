// The shell's two small components: the music volume passes its value on as
// it is, and a fading cover fades in over its first showing only.
#include <gtest/gtest.h>

#include "game/shell_components.h"
#include "tests/support/game_fixture.h"

namespace torii::testing {
namespace {

class Shell : public GameFixture {
protected:
    float drawnAlpha(const char* object) {
        int o = engine().findObject(object);
        for (const DrawItem& d : engine().drawList())
            if (d.object == o) return d.colour.a;
        return -1;  // not drawn
    }
};

TEST_F(Shell, TheMusicVolumeIsPassedOnUnchanged) {
    auto& option = static_cast<game::SoundOption&>(engine().instance(engine().findInstance("SoundOption")));
    for (float v : {0.f, 0.37f, 1.f, -3.f, 12.5f}) {
        option.SetBGM(v);
        EXPECT_EQ(engine().mixerParameter("BGMVol"), v);
    }
}

TEST_F(Shell, TheWhiteCoverFadesInOnItsFirstShowingOnly) {
    frames(61);
    ASSERT_TRUE(engine().runStep(engine().findInstance("Item"), "PushButtonGStartS"));  // shows the white cover
    frames(1);
    EXPECT_FLOAT_EQ(drawnAlpha("WhiteOp"), 0);  // the first frame draws alpha 0
    frames(33);
    EXPECT_LT(drawnAlpha("WhiteOp"), 1);
    frames(1);  // the 35th frame: after 34 additions of 0.03
    EXPECT_FLOAT_EQ(drawnAlpha("WhiteOp"), 1);
    frames(200);  // the opening screen comes and the cover goes
    ASSERT_TRUE(engine().runStep(engine().findInstance("Item"), "PushButtonOp"));  // shown again
    frames(1);
    EXPECT_FLOAT_EQ(drawnAlpha("WhiteOp"), 1);
}

}  // namespace
}  // namespace torii::testing
