#!/usr/bin/env python3
"""Writes the full-colour art of stages, lead sources, tags and timeline
events: one 16 x 16 SVG per art id, a rounded tile in the art's colour with a
white Bootstrap Icons glyph (MIT, see src/ui/messaging/art/LICENSE), and the
resource list that compiles them in. Run it after changing the table; the
output is committed, so building needs neither this script nor the icons.

usage: scripts/make_tag_art.py [/usr/share/bootstrap-icons/svg]
"""
import os
import re
import sys

ICONS = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/bootstrap-icons/svg"
OUT = os.path.join(os.path.dirname(__file__), "..", "src", "ui", "messaging", "art")

# Tone colours (vivid) by family, and a grey for art without a family.
NEW_LEAD, FRESH, TALKING, BOOKED = (57, 118, 174), (99, 91, 255), (191, 64, 255), (0, 145, 255)
GOOD, WARN, COLD, GREY = (20, 209, 90), (255, 145, 0), (255, 48, 48), (120, 123, 130)


def unit(r, g, b):
    return tuple(round(c * 255) for c in (r, g, b))


ART = [
    # Stages (the lead's pipeline place).
    ("src-direct-message", "chat-dots-fill", FRESH),
    ("stage-new-lead", "person-plus-fill", unit(0.273, 0.565, 0.81)),
    ("stage-in-contact", "chat-left-text-fill", TALKING),
    ("stage-qualified", "patch-check-fill", GOOD),
    ("stage-call-booked", "telephone-fill", unit(0.1, 0.53, 0.97)),
    ("stage-deposit", "wallet-fill", unit(0.94, 0.68, 0.1)),
    ("stage-won", "trophy-fill", unit(0.87, 0.62, 0.07)),
    ("stage-no-show", "calendar-x-fill", WARN),
    ("stage-unqualified", "slash-circle-fill", COLD),
    ("stage-lost", "x-octagon-fill", COLD),
    ("stage-ghosted", "eye-slash-fill", COLD),
    ("spam", "trash3-fill", COLD),
    ("src-automation", "lightning-charge-fill", FRESH),
    ("question", "question-lg", GREY),
    # Lead sources and timeline events.
    ("src-story-reply", "reply-fill", TALKING),
    ("src-comment", "chat-square-quote-fill", NEW_LEAD),
    ("stage-team", "people-fill", unit(0.09, 0.69, 0.79)),
    ("ev-note", "sticky-fill", WARN),
    ("ev-call-completed", "headset", BOOKED),
    ("ev-video-sent", "camera-video-fill", unit(0.93, 0.32, 0.53)),
    ("ev-link-sent", "link-45deg", unit(0.22, 0.44, 0.87)),
    ("ev-link-click", "cursor-fill", unit(0.36, 0.71, 0.2)),
    ("stat-active", "activity", unit(0.32, 0.68, 0.44)),
    # The built-in tags, by the slug of their label.
    ("hot-lead", "fire", WARN),
    ("warm", "thermometer-half", WARN),
    ("cold", "snow", BOOKED),
    ("not-enough-yet", "hourglass-split", GREY),
    ("asked-for-price", "tag-fill", GOOD),
    ("asked-for-a-call", "telephone-plus-fill", unit(0.35, 0.67, 0.18)),
    ("asked-how-to-start", "signpost-2-fill", GOOD),
    ("asked-for-proof", "patch-question-fill", GOOD),
    ("comparing-options", "layout-split", GOOD),
    ("wants-to-move-fast", "lightning-fill", GOOD),
    ("asked-whats-included", "box-seam-fill", GOOD),
    ("asked-how-long", "stopwatch-fill", GOOD),
    ("asked-for-a-discount", "percent", GOOD),
    ("price-objection", "cash-coin", TALKING),
    ("trust-objection", "shield-exclamation", TALKING),
    ("timing-objection", "clock-fill", unit(0.96, 0.7, 0.06)),
    ("needs-approval", "person-check-fill", TALKING),
    ("bad-past-experience", "emoji-frown-fill", TALKING),
    ("wants-to-think", "lightbulb-fill", TALKING),
    ("doubts-it-fits-them", "puzzle-fill", TALKING),
    ("price-shopper", "cart-fill", COLD),
    ("freebie-seeker", "gift-fill", COLD),
    ("time-waster", "hourglass-bottom", COLD),
    ("pitching-us", "megaphone-fill", COLD),
    ("competitor", "binoculars-fill", COLD),
    ("just-curious", "search", COLD),
    ("existing-customer", "star-fill", BOOKED),
    ("past-customer", "clock-history", BOOKED),
    ("referral", "share-fill", BOOKED),
    ("follows-our-content", "heart-fill", BOOKED),
    ("budget-confirmed", "piggy-bank-fill", GOOD),
    ("no-budget", "wallet2", GREY),
    ("asked-about-a-payment-plan", "credit-card-fill", GOOD),
    ("outbound", "send-fill", NEW_LEAD),
    ("re-engaged", "arrow-repeat", NEW_LEAD),
    ("no-reply", "chat-left", GREY),
    ("read-no-reply", "check2-all", GREY),
    ("window-closing", "alarm-fill", WARN),
]


def lighter(rgb, by):
    return tuple(round(c + (255 - c) * by) for c in rgb)


def hexed(rgb):
    return "#%02x%02x%02x" % rgb


def glyph(name):
    with open(os.path.join(ICONS, name + ".svg")) as f:
        text = f.read()
    inner = re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1).strip()
    return re.sub(r"\s+", " ", inner)


def main():
    os.makedirs(OUT, exist_ok=True)
    files = []
    for art, icon, rgb in ART:
        name = "tag-%s.svg" % art
        svg = (
            '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
            '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
            '<rect x="0" y="0" width="16" height="16" rx="4" fill="url(#g)"/>'
            '<g fill="#ffffff" transform="translate(3.5 3.5) scale(0.5625)">%s</g></svg>\n'
            % (hexed(lighter(rgb, 0.28)), hexed(rgb), glyph(icon))
        )
        with open(os.path.join(OUT, name), "w") as f:
            f.write(svg)
        files.append(name)
    qrc = os.path.join(OUT, "..", "tag_art.qrc")
    with open(qrc, "w") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/tavik/art">\n')
        for name in sorted(files):
            f.write('  <file alias="%s">art/%s</file>\n' % (name, name))
        f.write("</qresource>\n</RCC>\n")


main()
