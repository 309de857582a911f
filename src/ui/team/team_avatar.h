#pragma once
// A teammate's round picture in the team menus. Pictures are not loaded here
// yet: every teammate shows the avatar's no-picture look, the "person.fill"
// symbol on a light grey circle.
#include <QRectF>

class QPainter;

namespace tavik {

class TeamAvatar {
public:
    static void paint(QPainter& p, const QRectF& circle);
};

}  // namespace tavik
