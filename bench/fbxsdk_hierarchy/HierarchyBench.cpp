// Node chains of 10,000, 100,000 and 1,000,000 levels, linked top down, bottom up and in a
// random order (as the connections of a file may come): the time per node of the AddChild calls
// that link them (with their cycle test), of evaluating every node's global transform, and of
// destroying the scene. Work that grows linearly keeps the time per node flat from one length
// to the next: each figure is followed by its ratio to the shortest chain's. Each case runs
// several times (argument 1, default 5); the figures are medians with the lowest and highest run.

#include <fbxsdk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace fbxsdk;

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

enum class Order { TopDown, BottomUp, Random };
const char* Name(Order o) {
    return o == Order::TopDown ? "top down" : o == Order::BottomUp ? "bottom up" : "random";
}

struct Times {
    double link = 0, evaluate = 0, destroy = 0; // seconds
};

Times Run(int length, Order order, unsigned seed) {
    Times t;
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "");
    std::vector<FbxNode*> nodes;
    nodes.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        nodes.push_back(FbxNode::Create(scene, ""));
        nodes.back()->LclTranslation.Set(FbxDouble3(0, 0, 1));
    }
    // Link i joins node i under node i - 1 (link 0 puts node 0 under the root).
    std::vector<int> links(static_cast<size_t>(length));
    std::iota(links.begin(), links.end(), 0);
    if (order == Order::BottomUp)
        std::reverse(links.begin(), links.end());
    else if (order == Order::Random)
        std::shuffle(links.begin(), links.end(), std::mt19937(seed));
    double start = Now();
    bool linked = true;
    for (int i : links)
        linked &= (i == 0 ? scene->GetRootNode() : nodes[static_cast<size_t>(i) - 1])
                      ->AddChild(nodes[static_cast<size_t>(i)]);
    t.link = Now() - start;

    start = Now();
    double last = 0;
    for (FbxNode* n : nodes)
        last = n->EvaluateGlobalTransform().GetT()[2];
    t.evaluate = Now() - start;
    if (!linked || last != length) {
        std::fprintf(stderr, "wrong chain: linked %d, last node at %g\n", linked, last);
        std::exit(1);
    }
    start = Now();
    scene->Destroy();
    t.destroy = Now() - start;
    manager->Destroy();
    return t;
}

struct Stat {
    double median, low, high;
};
Stat Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<int> lengths = {10000, 100000, 1000000};
    std::printf("%-10s %9s | %-26s | %-26s | %-26s\n", "order", "nodes", "AddChild ns/node", "global transform ns/node",
                "scene teardown ns/node");
    for (Order order : {Order::TopDown, Order::BottomUp, Order::Random}) {
        double first[3] = {0, 0, 0};
        for (int length : lengths) {
            std::vector<double> link, evaluate, destroy;
            for (int r = 0; r < runs; ++r) {
                const Times t = Run(length, order, static_cast<unsigned>(r + 1));
                link.push_back(t.link * 1e9 / length);
                evaluate.push_back(t.evaluate * 1e9 / length);
                destroy.push_back(t.destroy * 1e9 / length);
            }
            const Stat s[3] = {Of(link), Of(evaluate), Of(destroy)};
            if (length == lengths.front())
                for (int k = 0; k < 3; ++k)
                    first[k] = s[k].median;
            std::printf("%-10s %9d |", Name(order), length);
            for (int k = 0; k < 3; ++k)
                std::printf(" %7.0f (%5.0f-%5.0f) x%-4.1f|", s[k].median, s[k].low, s[k].high, s[k].median / first[k]);
            std::printf("\n");
        }
    }
    return 0;
}
