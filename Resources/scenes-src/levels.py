#!/usr/bin/env python3
"""Writes the levels' stand-in scene sources (Resources/scenes/Level*.json and the timelines the
levels run) from one readable description of the room and the frame every level shares, and offers
the other places' generators the helpers they share: among them the skeleton of a new level
(level_skeleton, write_level), written from the list of what a level scene must hold
(level_needs.txt).

Run it after changing the layout: python3 Resources/scenes-src/levels.py
The work panels sit at (0, 0), scale 1, so their children share the layer's coordinates."""
import json
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenes")
declared = set()


def sprite(name, pos, size, fill, picture=None, **extra):
    """A sprite with an inline stand-in picture (declared once per picture name)."""
    picture = picture or f"levels/{name}.png"
    node = {"type": "sprite", "name": name, "pos": list(pos), "picture": picture}
    if picture not in declared:
        declared.add(picture)
        if len(fill) == 5:  # "#rgba" shorthand
            fill = "#" + "".join(c * 2 for c in fill[1:])
        node.update({"fill": fill, "size": list(size)})
    node.update(extra)
    return node


def named(name, pos, picture, **extra):
    """A sprite showing one of the pictures the game itself names (from Resources/pictures/)."""
    node = {"type": "sprite", "name": name, "pos": list(pos), "picture": picture}
    node.update(extra)
    return node


def own_pictures(folder):
    """The sprite maker of a level's generator: a node whose stand-in picture is folder/name.png."""
    def pic(name, pos, size, fill, **extra):
        return sprite(name, pos, size, fill, picture=f"{folder}/{name}.png", **extra)
    return pic


def learn_shared_pictures():
    """Runs the room's generator without writing, so that another level's generator only refers to
    the pictures the room declares (a picture has one source)."""
    global write
    real_write = write
    write = lambda name, data: None  # noqa: E731
    try:
        room()
    finally:
        write = real_write


def group(name, pos=(0, 0), children=(), **extra):
    node = {"name": name, "pos": list(pos), "children": list(children)}
    node.update(extra)
    return node


def particle(name, pos, plist="particles/explosion.plist", **extra):
    node = {"type": "particle", "name": name, "pos": list(pos), "plist": plist, "active": False}
    node.update(extra)
    return node


def pulse(track, start, end, node):
    """A hint loop: the node grows and shrinks once over [start, end]."""
    mid = (start + end) // 2
    track.setdefault(node, {}).setdefault("scale", []).extend([[start, 1], [mid, 1.15, "inout"], [end, 1]])


def move(track, node, start, end, a, b):
    track.setdefault(node, {}).setdefault("pos", []).extend([[start, list(a)], [end, list(b), "inout"]])


def appear(track, node, frame, shown=True, before=None):
    keys = track.setdefault(node, {}).setdefault("visible", [])
    if before is not None and not keys:
        keys.append([0, before])
    keys.append([frame, shown])


def write(name, data):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def girls_and_pop(tracks, anims, spots=None):
    """The main timeline's first 200 frames: the girls come in ("girlIn"), swap places in the cut
    scene ("girlOut", "girl2In"), and the first pop-up shows ("popIn", "popOut")."""
    spots = spots or GIRL_SPOTS
    anims["girlIn"] = [1, 60]
    off_screen = (-100, spots[0][1])
    move(tracks, "Girl1", 1, 60, off_screen, spots[0])
    move(tracks, "Girl2", 1, 60, off_screen, spots[1])
    anims["girlOut"] = [61, 100]
    move(tracks, "Girl1", 61, 100, spots[0], spots[1])
    anims["girl2In"] = [101, 140]
    move(tracks, "Girl2", 101, 140, spots[1], spots[0])
    anims["popIn"] = [141, 170]
    tracks["pop"] = {"scale": [[141, 0], [170, 1, "out"], [171, 1], [200, 0, "in"]]}
    anims["popOut"] = [171, 200]


def dress_grid(pic, at):
    """The decoration picker's grid (hidden until a category button opens it): its backdrop under
    the three cells and the page buttons "down" and "up"; pic makes a level's own stand-in sprite."""
    return group("dressGrid", at, [
        pic("dressGridBack", (212, 41), (440, 82), "#fffc", label=False),
        pic("down", (20, 41), (36, 60), "#48f"),
        pic("up", (405, 41), (36, 60), "#48f")], z=2, visible=False)


def spray_finish(tracks, anims, start=2300):
    """The closing spray of the main timeline from frame start on: "sprayIn", "sprayBlink",
    "sprayMove" over the room, then the second pop-up ("popIn2", "popOut2")."""
    anims["sprayIn"] = [start, start + 40]
    appear(tracks, "spray", start, True, before=False)
    anims["sprayBlink"] = [start + 41, start + 80]
    pulse(tracks, start + 41, start + 80, "spray")
    move_at = start + 100
    anims["sprayMove"] = [move_at, move_at + 300]
    tracks["spray"]["pos"] = [[move_at, [820, 200]], [move_at + 100, [300, 300], "inout"],
                              [move_at + 200, [650, 420], "inout"], [move_at + 300, [820, 200], "inout"]]
    pop = move_at + 310
    anims["popIn2"] = [pop, pop + 30]
    tracks["pop2"] = {"scale": [[pop, 0], [pop + 30, 1, "out"], [pop + 40, 1], [pop + 70, 0, "in"]]}
    anims["popOut2"] = [pop + 40, pop + 70]


# Where the girls stand: left of the objects of the room, below the wall's dust and above the
# lower object; they swap places in the cut scene.
GIRL_SPOTS = [(100, 235), (185, 235)]


def girl(name, pos, fill, hair, wand=False):
    """A girl as a skeleton (a dress and a face under her hair); girl 2 holds the wand on the end of
    her arm's bone chain."""
    lower = name.lower()
    body = sprite(lower + "Body", (0, 52), (76, 105), fill, picture=f"levels/{lower}.png",
                  label=name[:-1] + " " + name[-1])
    hair_node = sprite(lower + "Hair", (0, 128), (64, 60), hair, picture=f"levels/{lower}Hair.png", shape="ellipse",
                       label=False)
    face = sprite(lower + "Face", (0, 122), (46, 46), "#f3c8a0", picture="levels/girlFace.png", shape="circle",
                  label=":)")
    children = [body, hair_node, face]
    if wand:
        chain = ["centerBone", "bodyBone", "leftSholderBone", "leftHandBone", "leftPalmBone", "stickBone"]
        inner = sprite("girlWand", (0, 20), (10, 56), "#ffd700", picture="levels/girlWand.png", label=False)
        for bone in reversed(chain):
            inner = {"type": "bone", "name": bone, "pos": [7 if bone != "centerBone" else 0, 8], "children": [inner]}
        children.append(inner)
    return {"type": "skeleton", "name": name, "pos": list(pos), "children": children}


def girl_timeline(file, target):
    write(file, {"timeline": {"target": target, "fps": 60, "duration": 200,
                              "animations": {"ani1": [0, 60], "ani2": [61, 120], "Breathing": [121, 200]},
                              "tracks": {"": {"rot": [[0, 0], [30, 4, "inout"], [60, 0], [90, -4, "inout"],
                                                      [120, 0]],
                                              "scale": [[121, 1], [160, 1.03, "inout"], [200, 1]]}}}})


def wand_panel(prefix=""):
    """Work panel 1: four wand pieces beside their outlines and the assembled wand."""
    shadows = [(435, 410), (435, 350), (435, 290), (435, 230)]
    homes = [(300, 440), (300, 330), (660, 440), (660, 330)]
    children = []
    for k in range(1, 5):
        children.append(sprite(f"stickShadow{k}", shadows[k - 1], (70, 50), "#5558", picture=f"levels/{prefix}stickShadow{k}.png", visible=False,
                               label=f"outline {k}"))
    for k in range(1, 5):
        children.append(sprite(f"stickBtn{k}", homes[k - 1], (70, 50), "#d9a441", picture=f"levels/{prefix}stickBtn{k}.png",
                               label=f"wand {k}"))
    children.append(sprite("fullStick", (435, 320), (60, 220), "#ffd700", picture=f"levels/{prefix}fullStick.png", visible=False,
                           label="wand"))
    tracks = {}
    anims = {}
    starts = [0, 100, 200, 300]
    parks = [30, 130, 235, 340]
    for k in range(1, 5):
        anims[f"stick{k}"] = [starts[k - 1], parks[k - 1] - 1]
        pulse(tracks, starts[k - 1], parks[k - 1] - 1, f"stickBtn{k}")
        anims[f"stickMove{k}"] = [parks[k - 1], parks[k - 1] + 30]
        move(tracks, f"stickBtn{k}", parks[k - 1], parks[k - 1] + 30, homes[k - 1], shadows[k - 1])
    appear(tracks, "fullStick", 370, True, before=False)
    for k in range(1, 5):
        appear(tracks, f"stickBtn{k}", 370, False, before=True)
    anims["stickOut"] = [400, 430]
    tracks.setdefault("fullStick", {})["scale"] = [[400, 1], [430, 0, "in"]]
    return children, {"fps": 60, "duration": 440, "animations": anims, "tracks": tracks}


def frame_nodes(level, with_bg):
    """What every level file holds for the frame: girls, bar, tick, more-games button, panels."""
    nodes = [
        girl("Girl1", GIRL_SPOTS[0], "#f6a", "#7a4a2a"),
        girl("Girl2", GIRL_SPOTS[1], "#a6f", "#e8c850", wand=True),
        sprite("apppromotionbtn", (900, 590), (90, 70), "#39f", picture="levels/apppromotionbtn.png", label="More"),
        # Beside the design grid and below the close-ups, which it confirms.
        sprite("tickBtn", (760, 100), (70, 70), "#3c6", picture="levels/tickBtn.png", label="OK"),
        sprite("bar", (480, 600), (300, 30), "#444", picture="levels/bar.png", label=False, z=1,
               children=[sprite("inner", (4, 15), (292, 22), "#6d4", picture="levels/barInner.png", label=False,
                                anchor=[0, 0.5], scale=[0, 1])]),
    ]
    return nodes


def background(level):
    return [sprite("bg", (480, 320), (960, 640), "#e8d8c0", picture=f"levels/level{level}Bg.png", label=False)]


# The bin's place while it is in: where the hand points while a loose item is carried.
BIN_SPOT = (220, 175)

# The room's objects put back, (home, place), parked at frames 835 and 935 while carried.
ROOM_OBJECTS = [((268, 290), (700, 300)), ((171, 190), (560, 210))]
ROOM_ITEMS = [(330, 60), (340, 150), (420, 80), (500, 150), (560, 60), (620, 150), (690, 70), (770, 140),
              (420, 240), (660, 235)]
ROOM_TRAY = [(900, 480), (900, 410), (900, 340), (900, 270), (900, 200)]
ROOM_FLOOR = (450, 120)
TOOL_REST = (900, 369)


def shared_main_timeline(tracks, anims, places, tray_out=None):
    """What the shared stages play on a level's main timeline, on the room's frames: the intro and
    the cut scene, the tray in (and out at `tray_out`, a pair of frames), the bin, the objects of
    `places` ((home, place) each, parked at 835, 935, ... while carried) and the tray hints (the floor
    parked at 1050)."""
    girls_and_pop(tracks, anims)
    anims["btnIn"] = [201, 240]
    for k in range(1, 6):
        move(tracks, f"btn{k}", 201, 240, (1040, ROOM_TRAY[k - 1][1]), ROOM_TRAY[k - 1])
        if tray_out:
            move(tracks, f"btn{k}", *tray_out, ROOM_TRAY[k - 1], (1040, ROOM_TRAY[k - 1][1]))
    move(tracks, "btnGrid", 201, 240, (1040, 340), (900, 340))
    if tray_out:
        move(tracks, "btnGrid", *tray_out, (900, 340), (1040, 340))
    anims["btn1"] = [241, 280]
    pulse(tracks, 241, 280, "btn1")
    anims["binIn"] = [300, 340]
    move(tracks, "binBack", 300, 340, (220, 760), BIN_SPOT)
    anims["itemDrop"] = [341, 380]
    tracks["binBack/itemDrop"] = {"pos": [[341, [70, 190]], [380, [70, 70], "in"]],
                                  "visible": [[0, False], [341, True], [380, False]]}
    anims["binOut"] = [400, 440]
    move(tracks, "binBack", 400, 440, BIN_SPOT, (220, 760))
    for j, (home, place) in enumerate(places, start=1):
        park = 835 + 100 * (j - 1)
        anims[f"place{j}"] = [park - 35, park - 1]
        pulse(tracks, park - 35, park - 1, f"place{j}")
        anims[f"placeMove{j}"] = [park + 1, park + 35]
        move(tracks, f"place{j}", park + 1, park + 35, home, place)
    for k, (start, end) in {2: (980, 1010), 3: (1011, 1040), 4: (1060, 1090), 5: (1200, 1224)}.items():
        anims[f"btn{k}"] = [start, end]
        pulse(tracks, start, end, f"btn{k}")


def room():
    tracks = {}
    anims = {}
    panel_children, panel1_timeline = wand_panel()

    # LevelIntro and the cut scene, the tray (out again with the grid), the bin, the objects put back,
    # the floor tools and the tray hints
    shared_main_timeline(tracks, anims, ROOM_OBJECTS, tray_out=(1700, 1730))

    # The curtain (after frame 1225, so parking there shows the room without the close-up)
    anims["cIn"] = [1250, 1290]
    tracks["curtainWorking"] = {"scale": [[1250, 0], [1290, 1, "out"], [1620, 1], [1660, 0, "in"]]}
    anims["patchIn"] = [1291, 1330]
    appear(tracks, "applyPatch", 1291, True, before=False)
    appear(tracks, "applyPatch", 1660, False)
    appear(tracks, "patchDummy", 1291, True, before=False)
    appear(tracks, "patchDummy", 1660, False)
    anims["patchBlink"] = [1331, 1390]
    pulse(tracks, 1331, 1390, "applyPatch")
    anims["patchMove"] = [1396, 1430]
    tracks["applyPatch"]["opacity"] = [[1396, 255], [1430, 120]]
    anims["needleIn"] = [1431, 1460]
    appear(tracks, "needle", 1431, True, before=False)
    appear(tracks, "needle", 1660, False)
    for k in range(1, 6):
        start = 1461 + (k - 1) * 30
        anims[f"needle{k}"] = [start, start + 29]
        tracks.setdefault("needle", {}).setdefault("rot", []).extend([[start, 0], [start + 15, 30, "inout"], [start + 29, 0]])
    anims["cOut"] = [1620, 1660]
    anims["gridOut"] = [1700, 1730]

    # Cloth, crack and the spray
    anims["clothIn"] = [1800, 1840]
    appear(tracks, "cloth", 1800, True, before=False)
    anims["clothBlink"] = [1841, 1880]
    pulse(tracks, 1841, 1880, "cloth")
    anims["clothOut"] = [2040, 2070]
    appear(tracks, "cloth", 2070, False)
    anims["blink"] = [2080, 2110]
    pulse(tracks, 2080, 2110, "paintBrush")
    anims["clothOut1"] = [2170, 2200]
    appear(tracks, "paintBrush", 2070, True, before=False)
    appear(tracks, "paintBrush", 2200, False)
    spray_finish(tracks, anims)

    items = ROOM_ITEMS
    shadows3 = [(480, 400), (480, 320), (480, 240)]
    homes3 = [(260, 400), (260, 260), (700, 320)]
    shadows4 = [(480, 320), (400, 320), (560, 320), (480, 400), (480, 240)]
    homes4 = [(200, 420), (200, 220), (760, 420), (760, 220), (330, 190)]

    children = [
        sprite("curtain1", (655, 460), (60, 140), "#c66", picture="levels/curtain.png", label="curtain",
               children=[sprite("patch", (30, 70), (80, 80), "#fc6", picture="level1/patch/1.png", visible=False,
                                scale=0.45)]),
        group("window1", (410, 450), [sprite("windowDust1", (0, 0), (100, 70), "#8889", picture="levels/windowDust.png",
                                             label="dusty window")],
              visible=False),
        group("window2", (560, 450), [sprite("windowDust2", (0, 0), (100, 70), "#8889", picture="levels/windowDust.png")],
              visible=False),
        sprite("winDummy", (485, 450), (260, 70), "#0000", picture="levels/winDummy.png", label=False),
        sprite("sideWinDust", (815, 460), (70, 100), "#888a", picture="levels/sideWinDust.png", label="side window",
               opacity=0),
        sprite("backMirrorDust", (130, 470), (140, 100), "#888a", picture="levels/backMirrorDust.png",
               label="dusty mirror"),
        group("bg2", (740, 380), [sprite("brokenMirror", (0, 0), (80, 100), "#9cf", picture="levels/brokenMirror.png",
                                         label="mirror")]),
        sprite("paintCrack", (266, 400), (110, 40), "#543", picture="levels/paintCrack.png", label="crack"),
        sprite("backBg", (590, 330), (120, 90), "#6cf", picture="levels/aquarium.png"),
        sprite("place3", (297, 500), (60, 70), "#ccc", picture="levels/place3.png"),
        sprite("florWater", (450, 120), (440, 110), "#48c8", picture="levels/florWater.png", label=False),
        sprite("florDust", (450, 120), (520, 150), "#987c", picture="levels/florDust.png", label=False),
        sprite("dummy", (450, 120), (500, 140), "#0000", picture="levels/dummy.png", label=False),
        sprite("bgClean", (480, 320), (960, 640), "#f4eee444", picture="levels/bgClean.png", label=False),
        particle("magicShine1", (300, 350)),
        particle("magicShine2", (650, 350)),
        particle("dustPart", (450, 120)),
        particle("waterPart", (450, 120)),
        particle("shinePart", (480, 320)),
        particle("binPart", (480, 380)),
        particle("dustPart1", (88, 486)),
        particle("paintPart", (266, 400)),
    ]
    for k in range(1, 11):
        children.append(sprite(f"item{k}", items[k - 1], (50, 50), "#b85", picture=f"binItems/{k}.png", label=f"toy {k}"))
    children.append(sprite("binBack", (220, 760), (140, 140), "#575", picture="levels/binBack.png", label="bin", z=4,
                           children=[
        sprite("itemDrop", (70, 70), (50, 50), "#b85", picture="binItems/1.png", visible=False)] + [
        sprite(f"binItem{k}", (20 + (k - 1) % 5 * 25, 30 + (k - 1) // 5 * 25), (50, 50), "#b85",
               picture=f"binItems/{k}.png", visible=False, scale=0.4) for k in range(1, 11)]))
    children += [
        sprite("place1", ROOM_OBJECTS[0][0], (70, 70), "#a7c", picture="levels/place1.png"),
        sprite("place2", ROOM_OBJECTS[1][0], (70, 70), "#7ac", picture="levels/place2.png"),
        sprite("replace1", ROOM_OBJECTS[0][1], (70, 70), "#0003", picture="levels/replace1.png", visible=False),
        sprite("replace2", ROOM_OBJECTS[1][1], (70, 70), "#0003", picture="levels/replace2.png", visible=False),
        sprite("btnGrid", (1040, 340), (90, 380), "#fff8", picture="levels/btnGrid.png", label=False),
    ]
    icons = ["binIcon", "brushIcon", "wiperIcon", "curtainIcon", "hammerIcon"]
    for k in range(1, 6):
        children.append(sprite(f"btn{k}", (1040, ROOM_TRAY[k - 1][1]), (64, 64), "#fff", picture=f"levels/btn{k}.png",
                               label=False, children=[sprite("item", (32, 32), (50, 50), "#468",
                                                             picture=f"levels/{icons[k - 1]}.png",
                                                             label=icons[k - 1][:-4])]))
    children += [
        sprite("brush", (900, 369), (60, 60), "#a63", picture="levels/brush.png", visible=False),
        sprite("wiper", (900, 369), (60, 60), "#36a", picture="levels/wiper.png", visible=False),
        sprite("curtainWorking", (480, 360), (520, 300), "#f0e0e0", picture="levels/curtainWorking.png", scale=0,
               label="curtain", z=3,
               children=[sprite("innerPatch", (330, 160), (80, 60), "#fc6", picture="levels/innerPatch.png",
                                label="patch")]),
        sprite("patchDummy", (550, 370), (80, 60), "#422", picture="levels/patchDummy.png", visible=False, z=3,
               label="tear"),
        sprite("applyPatch", (671, 180), (80, 60), "#fc6", picture="levels/applyPatch.png", visible=False, z=3,
               label="patch"),
        sprite("needle", (500, 330), (40, 80), "#ccd", picture="levels/needle.png", visible=False, z=3),
        sprite("cstar", (655, 545), (40, 40), "#ff0", picture="levels/cstar.png", visible=False, label="*"),
        group("working2", (0, 0), z=3, children=[
            sprite("panel2Back", (480, 340), (700, 400), "#dff", picture="levels/panel2Back.png", label=False),
            sprite("upperBox", (493, 476), (160, 60), "#6cf", picture="levels/upperBox.png"),
            # Each fish is frozen in a block until the block's fifth hit.
            sprite("fishBtn1", (270, 260), (44, 26), "#f80", picture="levels/fish1.png", label="fish"),
            sprite("fishBtn2", (260, 313), (44, 26), "#fa0", picture="levels/fish2.png", label="fish"),
            sprite("ice1", (290, 265), (110, 60), "#cffc", picture="ice/55.png", label="ice"),
            sprite("ice2", (285, 330), (110, 60), "#cffc", picture="ice/55.png"),
            sprite("hammer", (486, 285), (60, 80), "#864", picture="levels/hammer.png"),
        ]),
        group("working3", (0, 0), z=3, children=[
            sprite("panel3Back", (480, 340), (700, 400), "#ffe", picture="levels/panel3Back.png", label=False)] + [
            sprite(f"lampShadow{k}", shadows3[k - 1], (80, 70), "#5558", picture=f"levels/lampShadow{k}.png", label=f"outline {k}",
                   visible=False) for k in range(1, 4)] + [
            sprite(f"lampBtn{k}", homes3[k - 1], (80, 70), "#eb5", picture=f"levels/lampBtn{k}.png", label=f"lamp {k}")
            for k in range(1, 4)] + [
            # Above the parts, which a drag lifts to z-order 1, so that the chosen design shows.
            sprite("fullLamp", (480, 320), (100, 220), "#eb5", picture="level1/lamp/1.png", visible=False, z=2)]),
        group("working4", (0, 0), z=3, children=[
            sprite("panel4Back", (480, 340), (700, 400), "#eef", picture="levels/panel4Back.png", label=False)] + [
            sprite(f"lampShadow{k}", shadows4[k - 1], (70, 70), "#5558", picture=f"levels/mirrorShadow{k}.png", label=f"outline {k}",
                   visible=False) for k in range(1, 6)] + [
            sprite(f"lampBtn{k}", homes4[k - 1], (70, 70), "#9cf", picture=f"levels/mirrorBtn{k}.png", label=f"piece {k}")
            for k in range(1, 6)]),
        group("working5", (0, 0), z=3, children=[
            sprite("panel5Back", (480, 340), (700, 400), "#fef", picture="levels/panel5Back.png", label=False),
        ] + box_outline() + [
            sprite("dummy1", (385, 187), (40, 40), "#f4a", picture="levels/dot.png", shape="circle"),
            sprite("dummy2", (466, 287), (40, 40), "#f4a", picture="levels/dot.png"),
            sprite("dummy3", (634, 267), (40, 40), "#f4a", picture="levels/dot.png"),
            sprite("dummy4", (560, 180), (40, 40), "#f4a", picture="levels/dot.png"),
            sprite("box", (588, 344), (120, 100), "#f6c", picture="levels/box.png", scale=0),
            particle("round", (385, 187), "particles/moveParticle.plist"),
            particle("shineStar", (588, 344)),
        ]),
        sprite("cloth", (811, 132), (80, 60), "#eee", picture="levels/cloth.png", visible=False),
        sprite("paintBrush", (434, 392), (50, 80), "#c84", picture="levels/paintBrush.png", label="brush",
               visible=False),
        sprite("spray", (820, 200), (60, 100), "#4cf", picture="levels/spray.png", visible=False),
        group("backgrid", (270, 20), [
            sprite("gridBack", (210, 80), (420, 160), "#fffc", picture="levels/gridBack.png", label=False),
            sprite("up", (30, 80), (50, 80), "#48f", picture="levels/up.png"),
            sprite("down", (390, 80), (50, 80), "#48f", picture="levels/down.png")] + [
            sprite(f"gridItem{n}", (110 + ((n - 1) % 3) * 100, 80), (80, 80), "#fc6", picture=f"level1/patch/{n}.png")
            for n in range(1, 7)], z=4),
        sprite("pop", (480, 400), (300, 160), "#fff", picture="levels/pop.png", scale=0, label="Magic!"),
        sprite("pop2", (480, 400), (300, 160), "#fff", picture="levels/pop2.png", scale=0, label="All clean!"),
    ]
    # The panels of the room keep the first panel's wand in "working1".
    children = background(1) + children
    children.insert(1, group("working1", (0, 0), [
        sprite("panel1Back", (480, 340), (700, 400), "#ffefd5", picture="levels/panel1Back.png", label=False)] + panel_children))
    children += frame_nodes(1, True)
    # The lamp's box holds the cell pictures through the lamp designs, too.
    tracks_sorted = {k: tracks[k] for k in tracks}
    write("Level1", {"size": [960, 640], "children": children,
                     "timeline": {"fps": 60, "duration": 2800, "animations": anims, "tracks": tracks_sorted}})
    panel1_timeline["target"] = "Level1.csb#working1"
    write("Level1Working1", {"timeline": panel1_timeline})

    # Panel 2: the hammer and the fish
    t2 = {}
    a2 = {"hammerIn": [0, 60], "hammer1": [61, 100], "hammerMove1": [111, 140], "hammer2": [141, 180],
          "hammerMove2": [181, 210], "hammerOut": [220, 260], "fish1": [400, 434], "fishMove1": [436, 470],
          "fish2": [480, 514], "fishMove2": [516, 550], "fish": [560, 600]}
    t2["hammer"] = {"scale": [[0, 0], [60, 1, "out"], [61, 1], [80, 1.15, "inout"], [100, 1], [141, 1],
                              [160, 1.15, "inout"], [180, 1], [220, 1], [260, 0, "in"]],
                    "rot": [[111, 0], [125, -40, "inout"], [140, 0], [181, 0], [195, -40, "inout"], [210, 0]]}
    pulse(t2, 400, 434, "fishBtn1")
    move(t2, "fishBtn1", 436, 470, (270, 260), (493, 476))
    t2["fishBtn1"]["scale"].extend([[436, 1], [470, 0.6]])
    pulse(t2, 480, 514, "fishBtn2")
    move(t2, "fishBtn2", 516, 550, (260, 313), (470, 470))
    t2["fishBtn2"]["scale"].extend([[516, 1], [550, 0.6]])
    t2["upperBox"] = {"scale": [[560, 1], [580, 1.05, "inout"], [600, 1]]}
    write("Level1Working2", {"timeline": {"target": "Level1.csb#working2", "fps": 60, "duration": 610,
                                          "animations": a2, "tracks": t2}})

    # Panels 3 and 4: the lamp and the mirror, assembled like the wand
    for panel, homes, shadows, parks, extra in ((3, homes3, shadows3, [30, 130, 235], "fullLamp"),
                                                (4, homes4, shadows4, [30, 130, 235, 360, 460], None)):
        t, a = {}, {}
        starts = [0, 100, 200, 300, 400]
        for k in range(1, len(parks) + 1):
            a[f"stick{k}"] = [starts[k - 1], parks[k - 1] - 1]
            pulse(t, starts[k - 1], parks[k - 1] - 1, f"lampBtn{k}")
            a[f"stickMove{k}"] = [parks[k - 1], parks[k - 1] + 30]
            move(t, f"lampBtn{k}", parks[k - 1], parks[k - 1] + 30, homes[k - 1], shadows[k - 1])
        if extra:
            appear(t, extra, parks[-1] + 30, True, before=False)
        write(f"Level1Working{panel}", {"timeline": {"target": f"Level1.csb#working{panel}", "fps": 60,
                                                     "duration": parks[-1] + 40, "animations": a, "tracks": t}})
    write_box_panel("Level1")

    write("Level1Bg", {"timeline": {"target": "Level1.csb#bg", "fps": 60, "duration": 240,
                                    "animations": {"ani": [0, 240]},
                                    "tracks": {"": {"opacity": [[0, 255], [120, 235, "inout"], [240, 255]]}}}})
    write("level1Aq", {"timeline": {"target": "Level1.csb#backBg", "fps": 60, "duration": 120,
                                    "animations": {"ani1": [0, 120]},
                                    "tracks": {"": {"rot": [[0, 0], [60, 3, "inout"], [120, 0]]}}}})
    girl_timeline("Level1Girl1", "Level1.csb#Girl1")
    girl_timeline("Level1Girl2", "Level1.csb#Girl2")


BOX_DOTS = [(385, 187), (466, 287), (634, 267), (560, 180)]


def box_outline():
    """The gift box's outline: line i joins dot i to dot i + 1."""
    lines = []
    for i in range(1, 4):
        (x0, y0), (x1, y1) = BOX_DOTS[i - 1], BOX_DOTS[i]
        length = math.hypot(x1 - x0, y1 - y0)
        angle = -math.degrees(math.atan2(y1 - y0, x1 - x0))  # clockwise degrees
        lines.append(sprite(f"line{i}", ((x0 + x1) / 2, (y0 + y1) / 2), (round(length), 10), "#f4a",
                            picture=f"levels/line{i}.png", label=False, opacity=0, rot=round(angle, 1)))
    return lines


def box_panel_timeline():
    """Work panel 5's animations and tracks: the three dots' hints, the box coming in and opening."""
    t5 = {}
    a5 = {"hand1": [0, 59], "hand2": [61, 119], "hand3": [121, 169], "boxIn": [180, 220], "open": [230, 280]}
    pulse(t5, 0, 59, "dummy1")
    pulse(t5, 61, 119, "dummy2")
    pulse(t5, 121, 169, "dummy3")
    t5["box"] = {"scale": [[180, 0], [220, 1, "out"], [230, 1], [255, 1.2, "inout"], [280, 1]]}
    return a5, t5


def write_box_panel(level_file):
    a5, t5 = box_panel_timeline()
    write(level_file + "Working5", {"timeline": {"target": f"{level_file}.csb#working5", "fps": 60, "duration": 290,
                                                 "animations": a5, "tracks": t5}})


# ------------------------------------------------------------------ what every level scene holds

NEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "level_needs.txt")


def read_needs(path=NEEDS):
    """The list of what a level scene must hold: its need lines (per_tool, words, condition), its
    values as the level leaves them, and the skeleton's floor tools."""
    lines, values, tools = [], {}, []
    with open(path) as f:
        for raw in f:
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "value":
                values[words[1]] = " ".join(words[2:])
            elif words[0] == "floorTool":
                tools.append({"tool": words[1], "button": int(words[2]), "particle": words[3],
                              "layers": words[4:]})
            else:
                per_tool = words[0] == "tool"
                words = words[1:] if per_tool else words
                condition = None
                if len(words) >= 2 and words[-2] == "if":
                    condition, words = words[-1], words[:-2]
                lines.append((per_tool, words, condition))
    return lines, values, tools


def expand(template, values):
    """Every name a template stands for: {a..b} each number from a to b, {NAME} each text of a value."""
    open_at = template.find("{")
    if open_at < 0:
        return [template]
    close_at = template.index("}", open_at)
    field = template[open_at + 1:close_at]
    if ".." in field:
        first, last = (int(values[end][0]) if end in values else int(end) for end in field.split(".."))
        texts = [str(n) for n in range(first, last + 1)]
    else:
        texts = values[field]
    return [template[:open_at] + text + rest for text in texts for rest in expand(template[close_at + 1:], values)]


def is_set(values, name):
    return any(text not in ("", "0") for text in values.get(name, []))


def scene_needs(values, tools, path=NEEDS):
    """What a level scene with these values and floor tools must hold, as (kind, timeline, name):
    kind "node", "particle" or "animation" (timeline main, working1 to working5, girls or bg)."""
    lines, _, _ = read_needs(path)
    base = {name: [text] for name, text in values.items()}
    base["floorTools"] = ["1" if tools else ""]
    needs = []
    for per_tool, words, condition in lines:
        for tool in tools if per_tool else [None]:
            scope = dict(base)
            if tool:
                particle_path = tool["tool"] + "/" + tool["particle"] if tool.get("inTool") else tool["particle"]
                scope.update({"tool": [tool["tool"]], "button": [str(tool["button"])],
                              "next": [str(tool["button"] + 1)], "particlePath": [particle_path],
                              "layer": list(tool["layers"])})
            if condition and not is_set(scope, condition):
                continue
            kind, timeline, template = (words[0], words[1], words[2]) if words[0] == "animation" else \
                (words[0], None, words[1])
            needs += [(kind, timeline, name) for name in expand(template, scope)]
    return needs


class LevelScene:
    """A level's scene files before they are written: the root's children, the main timeline and the
    work panels' timelines. A place's generator adds its own nodes and animations, then calls
    write_level."""

    def __init__(self, level, values, tools, background):
        self.level, self.values, self.tools, self.background = level, values, tools, background
        self.children = []
        self.main = {"anims": {}, "tracks": {}, "duration": 2800}
        self.panels = {k: {"anims": {}, "tracks": {}, "duration": 10} for k in range(1, 6)}
        self.girl_files = ("Level1Girl1", "Level1Girl2")
        self.anims, self.tracks = self.main["anims"], self.main["tracks"]  # the main timeline's

    def panel(self, k):
        """Work panel k's group node (its children share the layer's coordinates)."""
        return find_node(self.children, f"working{k}")

    def timeline(self, name):
        """The list's timeline "main" or "working" + k: its animations, tracks and duration."""
        return self.main if name == "main" else self.panels[int(name[len("working"):])]


def find_node(children, path):
    node, kids = None, children
    for name in path.split("/"):
        node = next((child for child in kids if child.get("name") == name), None)
        if node is None:
            return None
        kids = node.get("children", [])
    return node


def level_skeleton(level, background=False, **values):
    """The skeleton of level N: everything the frame and the shared stages look up (level_needs.txt,
    with the values given here in place of the list's), laid out and animated as in the room, so
    that the level plays from the wand to the spray once its own stages hand over (the last floor
    tool arms the next tray button; the level's own stages end by opening the box panel). `values`
    are the list's value names (itemCount=7, placeStem="shadow", ...). The room's pictures are shared;
    the skeleton's own are "levels/l<N>/<name>.png"."""
    if not declared:
        learn_shared_pictures()
    _, defaults, tools = read_needs()
    given = dict(defaults)
    given.update({name: str(int(v)) if isinstance(v, bool) else str(v) for name, v in values.items()})
    given["background"] = "1" if background else "0"
    scene = LevelScene(level, given, tools, background)
    items, objects = int(given["itemCount"]), int(given["objectCount"])
    spots = [ROOM_ITEMS[(k - 1) % 10] for k in range(1, items + 1)]
    if not 1 <= objects <= len(ROOM_OBJECTS):
        raise SystemExit(f"level_skeleton lays out 1 or 2 objects, as the room does, not {objects}: "
                         "lay out the others, their frames and homes, in the place's generator")
    places = ROOM_OBJECTS[:objects]

    c = scene.children
    if background:
        c += [sprite("bg", (480, 320), (960, 640), "#e8d8c0", picture=f"levels/l{level}/bg.png", label=False)]
    else:
        c.append(sprite(f"room{level}", (480, 320), (960, 640), "#e4dccc", picture=f"levels/l{level}/room.png",
                        label=False))
    for tool in reversed(tools):  # the first tool's dirt lies on top: it uncovers the next one's
        c += [sprite(layer, ROOM_FLOOR, (520, 150), "#987c", picture=f"levels/{layer}.png", label=False)
              for layer in tool["layers"]]
    c += [sprite("dummy", ROOM_FLOOR, (500, 140), "#0000", picture="levels/dummy.png", label=False),
          sprite("bgClean", (480, 320), (960, 640), "#f4eee444", picture="levels/bgClean.png", label=False),
          particle("magicShine1", (300, 350)), particle("magicShine2", (650, 350))]
    c += [particle(tool["particle"], ROOM_FLOOR) for tool in tools]
    c += [particle("shinePart", (480, 320)), particle("binPart", (480, 380))]
    c += [sprite(f"item{k}", spots[k - 1], (50, 50), "#b85", picture=f"binItems/{(k - 1) % 10 + 1}.png")
          for k in range(1, items + 1)]
    if given["itemParticleStem"]:
        c += [particle(given["itemParticleStem"] + str(k), spots[k - 1], "particles/moveParticle.plist")
              for k in range(1, items + 1)]
    c.append(sprite("binBack", (220, 760), (140, 140), "#575", picture="levels/binBack.png", z=4, children=[
        sprite("itemDrop", (70, 70), (50, 50), "#b85", picture="binItems/1.png", visible=False)] + [
        sprite(f"binItem{k}", (20 + (k - 1) % 5 * 25, 30 + (k - 1) // 5 * 25), (50, 50), "#b85",
               picture=f"binItems/{(k - 1) % 10 + 1}.png", visible=False, scale=0.4) for k in range(1, items + 1)]))
    for j, (home, place) in enumerate(places, start=1):
        c.append(sprite(f"place{j}", home, (70, 70), "#a7c", picture=f"levels/place{min(j, 2)}.png"))
        c.append(sprite(given["placeStem"] + str(j), place, (70, 70), "#0003",
                        picture=f"levels/replace{min(j, 2)}.png", visible=False))
    c.append(sprite("btnGrid", (1040, 340), (90, 380), "#fff8", picture="levels/btnGrid.png", label=False))
    icons = ["binIcon", "brushIcon", "wiperIcon", "curtainIcon", "hammerIcon"]
    for k in range(1, 6):
        c.append(sprite(f"btn{k}", (1040, ROOM_TRAY[k - 1][1]), (64, 64), "#fff", picture=f"levels/btn{k}.png",
                        label=False, children=[sprite("item", (32, 32), (50, 50), "#468",
                                                      picture=f"levels/{icons[k - 1]}.png")]))
    c += [sprite(tool["tool"], TOOL_REST, (60, 60), "#a63", picture=f"levels/{tool['tool']}.png", visible=False)
          for tool in tools]
    panel_children, panel1 = wand_panel()
    c.append(group("working1", (0, 0), [
        sprite("panel1Back", (480, 340), (700, 400), "#ffefd5", picture="levels/panel1Back.png", label=False)]
        + panel_children, z=3))
    c += [group(f"working{k}", (0, 0), [], z=3) for k in range(2, 5)]
    c.append(group("working5", (0, 0), z=3, children=[
        sprite("panel5Back", (480, 340), (700, 400), "#fef", picture="levels/panel5Back.png", label=False)]
        + box_outline() + [sprite(f"dummy{i}", at, (40, 40), "#f4a", picture="levels/dot.png")
                           for i, at in enumerate(BOX_DOTS, start=1)] + [
        sprite("box", (588, 344), (120, 100), "#f6c", picture="levels/box.png", scale=0),
        particle("round", BOX_DOTS[0], "particles/moveParticle.plist"),
        particle("shineStar", (588, 344))]))
    c += [sprite("spray", (820, 200), (60, 100), "#4cf", picture="levels/spray.png", visible=False),
          sprite("pop", (480, 400), (300, 160), "#fff", picture="levels/pop.png", scale=0),
          sprite("pop2", (480, 400), (300, 160), "#fff", picture="levels/pop2.png", scale=0)]
    c += frame_nodes(level, background)

    skeleton_timeline(scene, places)
    scene.panels[1].update(anims=panel1["animations"], tracks=panel1["tracks"], duration=panel1["duration"])
    a5, t5 = box_panel_timeline()
    scene.panels[5].update(anims=a5, tracks=t5, duration=290)
    return scene


def skeleton_timeline(scene, places):
    """The main timeline of the shared stages, on the room's frames: the intro and the cut scene, the
    tray in (it stays in), the bin, the objects (parked at 835 and 935 while carried), the tray hints
    (the floor parked at 1050) and the spray from frame 2300."""
    t, a = scene.tracks, scene.anims
    shared_main_timeline(t, a, places)
    if scene.values["girl2InAnimation"] != "girl2In":
        a[scene.values["girl2InAnimation"]] = a.pop("girl2In")
    if scene.values["girlsOutAgain"] not in ("", "0"):
        a["girlOut1"] = [205, 235]
    spray_finish(t, a)


def complete(scene):
    """Stand-ins for what the list names and the scene lacks yet: a hidden sprite or a particle in
    the middle of the screen (groups for missing parents), an empty animation after the timeline's
    last frame. The girls' files are shared and the background's is written whole."""
    for kind, timeline, name in scene_needs(scene.values, scene.tools):
        if kind == "animation":
            if timeline in ("girls", "bg") or name in scene.timeline(timeline)["anims"]:
                continue
            line = scene.timeline(timeline)
            line["anims"][name] = [line["duration"], line["duration"] + 10]
            line["duration"] += 11
            continue
        kids, parts = scene.children, name.split("/")
        for depth, part in enumerate(parts):
            node = next((child for child in kids if child.get("name") == part), None)
            if node is None:
                if depth < len(parts) - 1:
                    node = group(part)
                elif kind == "particle":
                    node = particle(part, (480, 320))
                else:
                    node = sprite(part, (480, 320), (40, 40), "#8888", picture=f"levels/l{scene.level}/{part}.png",
                                  visible=False)
                kids.append(node)
            if depth < len(parts) - 1:
                kids = node.setdefault("children", [])


def missing_needs(scene):
    """What the list names and the scene's files lack, or hold as another kind of node."""
    missing = []
    girl_anims = [json.load(open(os.path.join(OUT, f + ".json")))["timeline"]["animations"]
                  for f in scene.girl_files]
    for kind, timeline, name in scene_needs(scene.values, scene.tools):
        if kind == "animation":
            if timeline == "girls":
                held = all(name in anims for anims in girl_anims)
            elif timeline == "bg":
                held = name == "ani"
            else:
                held = name in scene.timeline(timeline)["anims"]
        else:
            node = find_node(scene.children, name)
            held = node is not None and (kind != "particle" or node.get("type") == "particle")
        if not held:
            missing.append(f"{kind} {timeline + ' ' if timeline else ''}{name}")
    return missing


def write_level(scene):
    """Writes level N's files (Level<N>.json, Level<N>Working1..5.json, Level<N>Bg.json) once the
    scene holds everything the list names; stand-ins fill in what the place's generator left out."""
    complete(scene)
    missing = missing_needs(scene)
    if missing:
        raise SystemExit(f"Level{scene.level} lacks what level_needs.txt names: " + ", ".join(missing))
    name = f"Level{scene.level}"
    write(name, {"size": [960, 640], "children": scene.children,
                 "timeline": {"fps": 60, "duration": scene.main["duration"], "animations": scene.anims,
                              "tracks": scene.tracks}})
    for k, panel in scene.panels.items():
        write(f"{name}Working{k}", {"timeline": {"target": f"{name}.csb#working{k}", "fps": 60,
                                                 "duration": panel["duration"], "animations": panel["anims"],
                                                 "tracks": panel["tracks"]}})
    if scene.background:
        write(f"{name}Bg", {"timeline": {"target": f"{name}.csb#bg", "fps": 60, "duration": 240,
                                         "animations": {"ani": [0, 240]},
                                         "tracks": {"": {"opacity": [[0, 255], [120, 235, "inout"], [240, 255]]}}}})


if __name__ == "__main__":
    room()
    # The kitchen's files (Level2*) come from kitchen.py, the washroom's files (Level3*) from washroom.py,
    # the garden's files (Level4*) from garden.py.
