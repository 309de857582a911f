#pragma once
// Which card face the whole process shows: the modern (aurora) face unless
// the preference "tavik.cardFace" holds "classic". The note painters and the
// scene's rims both follow it. Read once, on first use, so a change takes
// effect at the next launch; safe from any thread.
namespace tavik {

bool modernCardFace();

// Pins the face for tests while it lives (the process-wide value is read
// only once, so a test cannot pick a face through the preference).
class CardFaceForTests {
public:
    explicit CardFaceForTests(bool modern);
    ~CardFaceForTests();
    CardFaceForTests(const CardFaceForTests&) = delete;
    CardFaceForTests& operator=(const CardFaceForTests&) = delete;

private:
    int previous_;
};

}  // namespace tavik
