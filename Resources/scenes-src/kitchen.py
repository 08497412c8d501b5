#!/usr/bin/env python3
"""Writes the kitchen's stand-in scene sources: Resources/scenes/Level2.json (the kitchen and its
main timeline), Level2Working1..5.json (the close-ups) and Level2Girl1.json (girl 1's timeline,
which the garden runs too).

Run it after changing the layout: python3 Resources/scenes-src/kitchen.py
The work panels sit at (0, 0), scale 1, so their children share the layer's coordinates; the points
the level code uses (homes, hint points, rest points) are repeated here as constants."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levels as L  # noqa: E402  (the shared helpers; its own files stay its own)

group, particle, pulse, appear, write = L.group, L.particle, L.pulse, L.appear, L.write


def sprite(name, pos, size, fill, picture=None, **extra):
    """A sprite with an inline stand-in picture: the kitchen's own ("levels/kitchen/...") unless the
    game asks for the name itself."""
    return L.sprite(name, pos, size, fill, picture=picture or f"levels/kitchen/{name}.png", **extra)


def move(track, node, start, end, a, b, ease="inout"):
    """A move eased from its first key (a key's ease shapes the way to the next one)."""
    track.setdefault(node, {}).setdefault("pos", []).extend([[start, list(a), ease], [end, list(b)]])


def wiggle(track, node, start, end, degrees=25):
    third = (end - start) // 3
    track.setdefault(node, {}).setdefault("rot", []).extend(
        [[start, 0], [start + third, degrees, "inout"], [start + 2 * third, -degrees, "inout"], [end, 0]])


def timeline_file(name, target, anims, tracks):
    duration = max(last for _, last in anims.values()) + 10
    write(name, {"timeline": {"target": target, "fps": 60, "duration": duration, "animations": anims,
                              "tracks": tracks}})


# ------------------------------------------------------------------------------------ the layout

GIRL_SPOTS = [(50, 300), (125, 300)]
# The close-ups' backdrops start right of the girls (girl 2 ends at x 163).
PANEL_AT, PANEL_SIZE = (505, 340), (660, 400)
TRAY = [(900, 480), (900, 410), (900, 340), (900, 270), (900, 200)]
OFF_TRAY = 1040
BIN_SPOT = (220, 175)            # the hand's point while a loose item is carried
# The bin holds that point but stands above "place1", which rests just below it.
BIN_AT, BIN_SIZE = (240, 145), 110
ITEMS = [(300, 60), (360, 150), (420, 70), (480, 150), (540, 60), (600, 150), (660, 70)]
PLACE_HOMES = [(183, 230), (701, 230), (455, 235)]
REPLACES = [(380, 500), (490, 505), (600, 500)]
TOOL_REST = (900, 369)
JUG_HOME = (307, 304)
BOWL = (550, 370)                # the jug's hint point
SPOON_IN_BOWL = (585, 385)
SPOON_SCOOPED = (496, 269)       # home while carrying mortar
SPOON_SMOOTHING = (588, 414)     # home while smoothing
SPOON_DONE = (511, 532)
CRACK = (727, 485)               # the smoothing hint (727, 530) points at its top
# Below "place2" (701, 230) and right of the bowl and its spoon.
CABINET = (650, 310)
FRIDGE = (240, 420)              # the fridge door's hint (260, 410)
CLOTH_HOME = (811, 132)

# Hinge close-up: the nails' hint points cluster on the hinge, the hammer sits at its hint point.
HINGE = (405, 305)
NAIL_HOMES = [(620, 440), (700, 440), (620, 340), (700, 340)]
NAIL_SPOTS = [(397, 322), (395, 290), (416, 322), (415, 288)]
NAIL_PARKS = [30, 130, 235, 340]
HAMMER = (290, 297)

# Fridge close-up: the tools rest on their buttons at (891, 302); both rub the fridge's inside
# where their hint (311, 333) points; the bin comes up where the carried item's hint (580, 160) is.
TOOL_BUTTONS = [(891, 402), (891, 302), (891, 202)]
FRIDGE_INSIDE = (311, 333)
FRIDGE_ITEMS = [(255, 430), (365, 430), (255, 335), (365, 335), (255, 240), (365, 240)]
FRIDGE_BIN = (580, 160)

# Sink close-up: the sponge's hint (540, 296) is the plate, the rinse hint (699, 320) the tap.
PLATE = (540, 296)
TAP = (699, 350)
SPONGE_HOME = (296, 402)


def wand_panel():
    """Work panel 1: the shared wand pieces on the kitchen's backdrop (the hint after the fourth
    piece, (435, 320), is the assembled wand)."""
    children, timeline = L.wand_panel()
    backdrop = sprite("panel1Back", PANEL_AT, PANEL_SIZE, "#ffefd5", label=False)
    return group("working1", children=[backdrop] + children, z=3), timeline["animations"], timeline["tracks"]


def hinge_panel():
    children = [sprite("panel2Back", PANEL_AT, PANEL_SIZE, "#e6f0ff", label=False),
                sprite("kabza", HINGE, (70, 90), "#998", label="hinge")]
    children += [sprite(f"nail{k}", NAIL_HOMES[k - 1], (18, 50), "#aab", label=False) for k in range(1, 5)]
    children.append(sprite("hammer", HAMMER, (60, 80), "#864"))
    tracks, anims = {}, {}
    starts = [0, 100, 200, 300]
    for k in range(1, 5):
        park = NAIL_PARKS[k - 1]
        anims[f"nail{k}"] = [starts[k - 1], park - 1]
        pulse(tracks, starts[k - 1], park - 1, f"nail{k}")
        # The nail is taken from the hinge, where it was dropped, into its hole.
        anims[f"nailMove{k}"] = [park + 1, park + 30]
        tracks[f"nail{k}"]["pos"] = [[park, list(NAIL_HOMES[k - 1]), "step"], [park + 1, list(NAIL_SPOTS[k - 1])]]
        tracks[f"nail{k}"]["scale"].extend([[park + 1, 1], [park + 30, 0.9, "in"]])
    for r in range(1, 5):
        start = 360 + (r - 1) * 50
        anims[f"hammerMove{r}"] = [start, start + 40]
        move(tracks, "hammer", start, start + 15, HAMMER, (HINGE[0] - 40, HINGE[1] + 10))
        move(tracks, "hammer", start + 25, start + 40, (HINGE[0] - 40, HINGE[1] + 10), HAMMER)
        tracks["hammer"].setdefault("rot", []).extend([[start + 15, 0], [start + 20, -45, "in"], [start + 25, 0]])
    return group("working2", children=children, z=3), anims, tracks


def fridge_panel():
    # Past the screen's right edge: it covers the kitchen's tool tray, which its own tool buttons would
    # otherwise overlap.
    children = [sprite("panel3Back", (590, 340), (820, 420), "#f4fbff", label=False),
                sprite("fridgeDummy", FRIDGE_INSIDE, (240, 300), "#dde", label=False),
                sprite("fridgeDust", FRIDGE_INSIDE, (240, 300), "#8a7a55aa", label="dirt")]
    icons = ["binIcon", "sprayIcon", "spongeIcon"]
    for k in range(1, 4):
        children.append(sprite(f"itemBtn{k}", TOOL_BUTTONS[k - 1], (70, 70), "#fff", picture=f"levels/kitchen/itemBtn{k}.png",
                               label=False, children=[sprite("item", (35, 35), (54, 54), "#468",
                                                             picture=f"levels/kitchen/{icons[k - 1]}.png",
                                                             label=icons[k - 1][:-4])]))
    things = ["milk", "jam", "egg", "cheese", "apple", "bread"]
    children += [sprite(f"fItem{k}", FRIDGE_ITEMS[k - 1], (50, 50), "#9b6", picture=f"fDust/{k}.png",
                        label=things[k - 1]) for k in range(1, 7)]
    children.append(sprite("binBack", (FRIDGE_BIN[0], -120), (130, 130), "#575", picture="levels/kitchen/fridgeBin.png",
                           label="bin", children=[sprite("itemDrop", (65, 65), (50, 50), "#9b6", picture="fDust/1.png",
                                                         visible=False)]))
    children.append(sprite("fspray", TOOL_BUTTONS[1], (50, 90), "#4cf", visible=False,
                           children=[particle("sprayPart", (25, 90))]))
    children.append(sprite("sponge", TOOL_BUTTONS[1], (70, 50), "#fd4", picture="levels/kitchen/fridgeSponge.png",
                           visible=False))
    children.append(particle("dustPart1", FRIDGE_INSIDE))
    tracks, anims = {}, {}
    for k, (a, b) in enumerate([(0, 40), (41, 80), (81, 120)], start=1):
        anims[f"btn{k}"] = [a, b]
        pulse(tracks, a, b, f"itemBtn{k}")
    # Parked at 145 while a tool is carried: the bin is away then.
    anims["binIn"] = [150, 190]
    move(tracks, "binBack", 150, 190, (FRIDGE_BIN[0], -120), FRIDGE_BIN, "out")
    anims["itemDrop"] = [191, 230]
    tracks["binBack/itemDrop"] = {"pos": [[191, [65, 190]], [230, [65, 65], "in"]],
                                  "visible": [[0, False], [191, True], [230, False]]}
    anims["binOut"] = [240, 280]
    move(tracks, "binBack", 240, 280, FRIDGE_BIN, (FRIDGE_BIN[0], -120), "in")
    return group("working3", children=children, z=3), anims, tracks


def sink_panel():
    children = [sprite("panel4Back", PANEL_AT, PANEL_SIZE, "#e8f8ff", label=False),
                sprite("nulll", TAP, (70, 110), "#9ab", label="tap"),
                sprite("plate", (PLATE[0], -150), (150, 150), "#cb9", picture="plate/plate1/1.png", shape="circle", label="dirty plate 1",
                       children=[sprite("plateSoap", (75, 75), (150, 150), "#ffffffdd", shape="circle", label="soap",
                                        opacity=0)]),
                sprite("sponge", SPONGE_HOME, (70, 50), "#fd4", picture="levels/kitchen/plateSponge.png", label="sponge"),
                particle("washedPart", PLATE),
                particle("soapPart", PLATE)]
    tracks, anims = {}, {}
    anims["plateIn"] = [0, 40]
    move(tracks, "plate", 0, 40, (PLATE[0], -150), PLATE, "out")
    anims["spongeBlink"] = [50, 110]
    pulse(tracks, 50, 110, "sponge")
    anims["plateOut"] = [120, 160]
    move(tracks, "plate", 120, 160, PLATE, (1100, PLATE[1]), "in")
    return group("working4", children=children, z=3), anims, tracks


def box_panel():
    """Work panel 5: the shared gift-box outline; its timeline is the shared one."""
    children = [sprite("panel5Back", PANEL_AT, PANEL_SIZE, "#fef", label=False)] + L.box_outline()
    children += [sprite(f"dummy{i}", at, (40, 40), "#f4a", picture="levels/kitchen/dot.png", shape="circle")
                 for i, at in enumerate(L.BOX_DOTS, start=1)]
    children += [sprite("box", (588, 344), (120, 100), "#f6c", scale=0),
                 particle("round", L.BOX_DOTS[0], "particles/moveParticle.plist"),
                 particle("shineStar", (588, 344))]
    return group("working5", children=children, z=3), None, None


# ------------------------------------------------------------------------------ the main timeline

def main_timeline():
    t, a = {}, {}
    # The intro and the cut scene: the girls walk in, swap places (girl 2 comes back with
    # "girlIn1") and step aside.
    L.girls_and_pop(t, a, GIRL_SPOTS)
    a["girlIn1"] = a.pop("girl2In")
    appear(t, "spider", 141, True, before=False)
    a["girlOut1"] = [205, 235]
    t["Girl1"]["scale"] = [[205, 1], [220, 1.08, "inout"], [235, 1]]
    a["btnIn"] = [240, 280]
    for k in range(1, 6):
        move(t, f"btn{k}", 240, 280, (OFF_TRAY, TRAY[k - 1][1]), TRAY[k - 1])
    move(t, "btnGrid", 240, 280, (OFF_TRAY, 340), (900, 340))
    a["btn1"] = [281, 320]
    pulse(t, 281, 320, "btn1")

    # The bin
    a["binIn"] = [330, 370]
    move(t, "binBack", 330, 370, (BIN_AT[0], 760), BIN_AT, "out")
    a["itemDrop"] = [371, 410]
    t["binBack/itemDrop"] = {"pos": [[371, [BIN_SIZE / 2, 190]], [410, [BIN_SIZE / 2, BIN_SIZE / 2], "in"]],
                             "visible": [[0, False], [371, True], [410, False]]}
    a["binOut"] = [420, 460]
    move(t, "binBack", 420, 460, BIN_AT, (BIN_AT[0], 760), "in")

    # The three objects put back (parked at 690, 795, 895 while carried)
    for j, (blink, park) in enumerate([(600, 690), (730, 795), (830, 895)], start=1):
        a[f"place{j}"] = [blink, park - 1]
        pulse(t, blink, park - 1, f"place{j}")
        a[f"placeMove{j}"] = [park, park + 30]
        move(t, f"place{j}", park, park + 30, PLACE_HOMES[j - 1], REPLACES[j - 1])

    # The floor (parked at 1050) and the tray hints
    for k, (s, e) in {2: (960, 999), 3: (1000, 1040), 4: (1060, 1100)}.items():
        a[f"btn{k}"] = [s, e]
        pulse(t, s, e, f"btn{k}")

    # The wall: water into the bowl, mortar mixed, scooped, filled in and smoothed
    a["bgIn"] = [1110, 1150]
    for node in ("patchDummy", "spoon"):
        appear(t, node, 1110, True, before=False)
        appear(t, node, 2240, False)
    t["patchDummy"]["scale"] = [[1110, 0], [1150, 1, "out"]]
    a["jugIn"] = [1160, 1200]
    appear(t, "jug", 1160, True, before=False)
    move(t, "jug", 1160, 1200, (-60, JUG_HOME[1]), JUG_HOME, "out")
    a["jugBlink"] = [1210, 1390]
    pulse(t, 1210, 1300, "jug")
    pulse(t, 1301, 1390, "jug")
    # Parked at 1395 while the jug is carried; it pours from above the bowl, then goes.
    a["jugMove"] = [1396, 1500]
    t["jug"]["pos"].extend([[1395, list(JUG_HOME), "step"], [1396, [BOWL[0] - 50, BOWL[1] + 60]]])
    t["jug"]["rot"] = [[1396, 0], [1420, -70, "out"], [1480, -70], [1500, 0]]
    appear(t, "jug", 1500, False)
    a["spoonBlink"] = [1510, 1560]
    pulse(t, 1510, 1560, "spoon")
    a["spoonMove"] = [1570, 1700]
    wiggle(t, "spoon", 1570, 1700)
    t["patchDummy/bowlMortar"] = {"visible": [[0, False], [1600, True], [2240, False]],
                       "opacity": [[1600, 0], [1700, 255]]}
    a["cOut"] = [1710, 1740]
    t["patchDummy"]["scale"].extend([[1710, 1], [1725, 1.1, "inout"], [1740, 1]])
    a["sblink"] = [1750, 1800]
    pulse(t, 1750, 1800, "spoon")
    a["smove"] = [1810, 1850]
    move(t, "spoon", 1810, 1850, SPOON_IN_BOWL, SPOON_SCOOPED)
    a["hand"] = [1860, 2070]
    pulse(t, 1860, 1960, "spoon")
    pulse(t, 1970, 2070, "spoon")
    # Parked at 2080 while the spoon carries the mortar: the mortar goes into the crack and the
    # spoon waits beside it, where it is picked up to smooth (parked at 2190).
    a["paint1"] = [2081, 2130]
    t["spoon"]["pos"].extend([[2080, list(SPOON_SCOOPED), "step"], [2081, [CRACK[0], CRACK[1] - 20]],
                              [2130, list(SPOON_SMOOTHING), "inout"]])
    appear(t, "cement", 2081, True, before=False)
    t["cement"] = dict(t["cement"], scale=[[2081, 0.2], [2110, 1, "out"]])
    a["cementBlink"] = [2140, 2185]
    pulse(t, 2140, 2185, "cement")
    a["bowlOut"] = [2200, 2240]
    t["patchDummy"]["scale"].extend([[2200, 1], [2240, 0, "in"]])
    a["btn5"] = [2250, 2380]
    pulse(t, 2250, 2310, "btn5")
    pulse(t, 2320, 2380, "btn5")

    # The cloth over the cabinet (parked at 2465 while carried)
    a["clothIn"] = [2390, 2420]
    appear(t, "cloth", 2390, True, before=False)
    move(t, "cloth", 2390, 2420, (1040, CLOTH_HOME[1]), CLOTH_HOME, "out")
    a["clothBlink"] = [2421, 2460]
    pulse(t, 2421, 2460, "cloth")
    a["clothOut"] = [2470, 2500]
    move(t, "cloth", 2470, 2500, CLOTH_HOME, (1040, CLOTH_HOME[1]), "in")
    appear(t, "cloth", 2500, False)

    L.spray_finish(t, a, start=2510)
    return a, t


def kitchen_nodes(panels):
    tray_icons = ["binIcon", "brushIcon", "wiperIcon", "wallIcon", "hingeIcon"]
    nodes = [
        sprite("kitchenBg", (480, 320), (960, 640), "#efe6d2", label=False),
        sprite("wallBand", (480, 470), (960, 180), "#e2d6bc", label=False),
        # The chosen wall pattern covers the wall band.
        sprite("bg2", (480, 470), (960, 180), "#e2d6bc", picture="levels/kitchen/bg2.png", label=False, visible=False),
        sprite("paintCrack", CRACK, (120, 40), "#543", label="crack"),
        sprite("cement", CRACK, (150, 70), "#aaa", label="mortar", visible=False),
        sprite("cabnet", CABINET, (96, 84), "#b98b5a", label="cabinet"),
        sprite("cabnetDust", CABINET, (90, 78), "#7d6c54aa", label="dust"),
        sprite("fridgeDoor", FRIDGE, (100, 190), "#dfe8ee", label="fridge"),
        group("clock", (200, 585), [sprite("clockFace", (0, 0), (80, 80), "#fff", shape="circle", label=False),
                                    sprite("needle1", (0, 0), (6, 60), "#222", label=False, anchor=[0.5, 0.1]),
                                    sprite("needle2", (0, 0), (4, 70), "#c22", label=False, anchor=[0.5, 0.1])]),
        sprite("spider", (780, 590), (60, 50), "#333", label="spider", opacity=0, visible=False),
        sprite("florWater", (450, 120), (440, 110), "#48c8", label=False),
        sprite("florDust", (450, 120), (520, 150), "#987c", label=False),
        sprite("dummy", (450, 120), (500, 140), "#0000", label=False),
    ]
    rubbish = ["peel", "can", "cup", "bag", "box", "jar", "bottle"]
    nodes += [sprite(f"item{k}", ITEMS[k - 1], (50, 50), "#b85", picture=f"binItem/{k}.png", label=rubbish[k - 1])
              for k in range(1, 8)]
    nodes += [particle(f"itemPart{k}", ITEMS[k - 1]) for k in range(1, 8)]
    nodes += [sprite(f"place{j}", PLACE_HOMES[j - 1], (60, 60), ["#a7c", "#7ac", "#ca7"][j - 1]) for j in range(1, 4)]
    nodes += [sprite(f"replace{j}", REPLACES[j - 1], (60, 60), "#0003", visible=False) for j in range(1, 4)]
    nodes += [
        sprite("patchDummy", BOWL, (100, 50), "#8bd", label="bowl",
               children=[sprite("bowlMortar", (50, 30), (80, 24), "#999", label=False)]),
        sprite("jug", JUG_HOME, (60, 70), "#6af", visible=False),
        sprite("spoon", SPOON_IN_BOWL, (24, 80), "#ccc", visible=False),
        sprite("bgClean", (480, 320), (960, 640), "#f4eee444", label=False),
        particle("magicShine1", (300, 350)),
        particle("magicShine2", (650, 350)),
        particle("dustPart", (450, 120)),
        particle("waterPart", (450, 120)),
        particle("shinePart", (480, 320)),
        particle("binPart", (480, 380)),
        particle("paintPart", (88, 486)),
        sprite("binBack", (BIN_AT[0], 760), (BIN_SIZE, BIN_SIZE), "#575", label="bin", z=4,
               children=[sprite("itemDrop", (BIN_SIZE / 2, BIN_SIZE / 2), (50, 50), "#b85", picture="binItem/1.png",
                                visible=False)] + [
                   sprite(f"binItem{k}", (18 + (k - 1) % 4 * 25, 25 + (k - 1) // 4 * 28), (50, 50), "#b85",
                          picture=f"binItem/{k}.png", visible=False, scale=0.4) for k in range(1, 8)]),
        sprite("btnGrid", (OFF_TRAY, 340), (90, 380), "#fff8", label=False),
    ]
    for k in range(1, 6):
        nodes.append(sprite(f"btn{k}", (OFF_TRAY, TRAY[k - 1][1]), (64, 64), "#fff", label=False,
                            children=[sprite("item", (32, 32), (50, 50), "#468",
                                             picture=f"levels/kitchen/{tray_icons[k - 1]}.png",
                                             label=tray_icons[k - 1][:-4])]))
    nodes += [
        sprite("brush", TOOL_REST, (60, 60), "#a63", visible=False),
        sprite("wiper", TOOL_REST, (60, 60), "#36a", visible=False),
        sprite("cloth", CLOTH_HOME, (80, 60), "#eee", visible=False),
        sprite("spray", (820, 200), (60, 100), "#4cf", visible=False),
    ]
    nodes += panels
    nodes += [
        group("backgrid", (270, 20), [
            sprite("gridBack", (210, 80), (420, 160), "#fffc", label=False),
            sprite("up", (30, 80), (50, 80), "#48f"),
            sprite("down", (390, 80), (50, 80), "#48f")] + [
            sprite(f"gridItem{n}", (110 + ((n - 1) % 3) * 100, 80), (80, 80), "#fc6",
                   picture=f"level2/walls/small/{n}.png", label=f"wall {n}") for n in range(1, 7)], z=4),
        sprite("pop", (480, 400), (300, 160), "#fff", label="kitchen!", scale=0),
        sprite("pop2", (480, 400), (300, 160), "#fff", label="sparkling!", scale=0),
    ]
    return nodes + L.frame_nodes(2, False)


def kitchen():
    L.learn_shared_pictures()
    panel_nodes = []
    panel_files = []
    for k, build in enumerate([wand_panel, hinge_panel, fridge_panel, sink_panel, box_panel], start=1):
        node, anims, tracks = build()
        panel_nodes.append(node)
        panel_files.append((f"Level2Working{k}", f"Level2.csb#working{k}", anims, tracks))
    anims, tracks = main_timeline()
    write("Level2", {"size": [960, 640], "children": kitchen_nodes(panel_nodes),
                     "timeline": {"fps": 60, "duration": 3000, "animations": anims, "tracks": tracks}})
    for name, target, a, t in panel_files:
        if a is not None:
            timeline_file(name, target, a, t)
    L.write_box_panel("Level2")
    # Girl 1's moves (the garden's girl 1 runs them as well).
    L.girl_timeline("Level2Girl1", "Level2.csb#Girl1")


if __name__ == "__main__":
    kitchen()
