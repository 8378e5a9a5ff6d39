// A list cell cloned while another button's click is handled stands where its template was until
// the grid is laid out. The pointer must meet it where it is drawn: the very next press at its
// laid-out place clicks it (no press state left from the opening tap, no frame of Start needed),
// and a press where the template stood does not.
#include <gtest/gtest.h>

#include "PresentFixture.h"
#include "engine/Button.h"
#include "engine/GridLayout.h"
#include "engine/Layouts.h"

using namespace eng;

TEST_F(PresentTest, ACellClonedDuringAClickTakesTheNextPressWhereItIsLaidOut) {
    Node* opener = box(root(), "opener", {375, 1200}, {200, 100});
    Node* list = box(root(), "list", {375, 500}, {600, 600});
    list->AddComponent<GridLayout>()->cellSize = {200, 200};
    Node* cellPre = box(list, "cell", {375, 500}, {200, 200});  // the template, at the list's centre
    auto* tplButton = cellPre->AddComponent<Button>();
    int templateClicks = 0;
    tplButton->onClick.AddListener([&] { ++templateClicks; });
    cellPre->SetActive(false);
    list->SetActive(false);

    std::vector<int> clicks;
    opener->AddComponent<Button>()->onClick.AddListener([&] {
        list->SetActive(true);
        for (int k = 0; k < 3; ++k) {
            Node* copy = Layouts::Clone(cellPre, list);
            copy->SetActive(true);
            clicks.push_back(0);
            copy->GetComponent<Button>()->onClick.AddListener([&clicks, k] { ++clicks[k]; });
        }
    });
    tap({375, 1200});
    ASSERT_EQ(clicks.size(), 3u);

    // Laid out, the row runs along the list's top: nothing stands where the template was.
    tap({375, 500});
    EXPECT_EQ(clicks, (std::vector<int>{0, 0, 0}));
    // The first press on a cell clicks it, each where it is drawn.
    tap({375, 300});
    EXPECT_EQ(clicks, (std::vector<int>{0, 1, 0}));
    tap({175, 300});
    EXPECT_EQ(clicks, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(templateClicks, 0);
}
