#!/usr/bin/env python3
"""Writes the garden's stand-in scene sources (Resources/scenes/Level4*.json): the garden with its
bed, chair, table and loose items, the tool tray, the seed-planting tools, the decoration spots and
grid, and the five work panels (wand, chair, table cloth, fisher, gift box).

Run it after changing the layout: python3 Resources/scenes-src/garden.py
The work panels sit at (0, 0), scale 1, so their children share the layer's coordinates. The
garden's own pictures are declared inline under "garden/"; the named pictures the game sets at run
time ("bin/", "level3/six.png", "gardenDeco/") are in Resources/pictures/garden.json."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levels as L  # noqa: E402  (the shared helpers; its own files stay its own)


pic = L.own_pictures("garden")
named = L.named


def pic_as(name, picture, pos, size, fill, **extra):
    """A node whose name several panels share ("lampBtn1", "m1"), with a picture of its own."""
    return L.sprite(name, pos, size, fill, picture=f"garden/{picture}.png", **extra)


TRAY = [(900, 480), (900, 410), (900, 340), (900, 270), (900, 200)]
DRESS = [(900, 450), (900, 350), (900, 250)]
OFF = 1040  # x of the tray and the category buttons while they are out
ITEMS = [(400, 70), (480, 150), (560, 70), (640, 150), (720, 70),
         (420, 220), (520, 230), (620, 225), (700, 215), (415, 150)]
# home, place on the wall shelf (its ends, clear of the progress bar above the shelf's middle)
PLACES = {1: ((790, 127), (670, 560)), 2: ((328, 130), (270, 560))}
BIN_SPOT = L.BIN_SPOT
BED = (480, 320)                         # "backMud", 300 x 80: holes at its local (60|150|240, 40)
HOLES = [(390, 320), (480, 320), (570, 320)]
DIGGER, SEEDBAG, WATERTOOL = (305, 325), (670, 300), (750, 300)
CHAIR, TABLE, CLOTH = (560, 420), (720, 420), (720, 452)
GRID_AT = (260, 0)  # "dressGrid": the cells (89, 41), (212, 41), (336, 41) sit low on the screen
CHAIR_SPOTS = [(450, 312), (500, 430), (416, 352)]   # the pieces settle where the hand points
CHAIR_PARTS = [("legs", (110, 40)), ("back", (30, 110)), ("seat", (150, 24))]
CHAIR_HOMES = [(700, 450), (700, 340), (700, 230)]
CLOTH_HOMES = [(177, 372), (177, 300), (177, 214)] * 3 + [(177, 214)]
CLOTH_SPOTS = [(420 + 70 * (k % 5), 380 - 60 * (k // 5)) for k in range(10)]
CLOTH_FRAMES = [30, 130, 235, 360, 460, 580, 690, 790, 915, 1020]
CHAIR_FRAMES = [30, 130, 235]
PIPE = (840, 240)


def main_timeline():
    tracks, anims = {}, {}
    # LevelIntro and the cut scene
    anims["girlIn"] = [1, 60]
    L.move(tracks, "Girl1", 1, 60, (-100, L.GIRL_SPOTS[0][1]), L.GIRL_SPOTS[0])
    L.move(tracks, "Girl2", 1, 60, (-100, L.GIRL_SPOTS[1][1]), L.GIRL_SPOTS[1])
    anims["girlOut"] = [61, 100]
    L.move(tracks, "Girl1", 61, 100, L.GIRL_SPOTS[0], L.GIRL_SPOTS[1])
    anims["girl2In"] = [101, 140]
    L.move(tracks, "Girl2", 101, 140, L.GIRL_SPOTS[1], L.GIRL_SPOTS[0])
    anims["popIn"] = [141, 170]
    tracks["pop"] = {"scale": [[141, 0], [170, 1, "out"], [171, 1], [200, 0, "in"]]}
    anims["popOut"] = [171, 200]

    # The tray comes in with the cut scene and goes out after the seeds are watered (gridOut).
    anims["btnIn"] = [201, 240]
    anims["gridOut"] = [2100, 2130]
    for k in range(1, 6):
        L.move(tracks, f"btn{k}", 201, 240, (OFF, TRAY[k - 1][1]), TRAY[k - 1])
        L.move(tracks, f"btn{k}", 2100, 2130, TRAY[k - 1], (OFF, TRAY[k - 1][1]))
    L.move(tracks, "btnGrid", 201, 240, (OFF, 340), (900, 340))
    L.move(tracks, "btnGrid", 2100, 2130, (900, 340), (OFF, 340))
    anims["btn1"] = [241, 280]
    L.pulse(tracks, 241, 280, "btn1")

    # The bin, where the hand points while an item is carried
    anims["binIn"] = [300, 340]
    L.move(tracks, "binBack", 300, 340, (BIN_SPOT[0], 760), BIN_SPOT)
    anims["itemDrop"] = [341, 380]
    tracks["binBack/itemDrop"] = {"pos": [[341, [70, 190]], [380, [70, 70], "in"]],
                                  "visible": [[0, False], [341, True], [380, False]]}
    anims["binOut"] = [400, 440]
    L.move(tracks, "binBack", 400, 440, BIN_SPOT, (BIN_SPOT[0], 760))

    # The pots back on the wall shelf (parked at 835 and 935 while carried)
    anims["place1"] = [800, 834]
    L.pulse(tracks, 800, 834, "place1")
    # A pot settles by giving way to its twin on the shelf: a position track on the pot itself would
    # pull it back to its home whenever its hint loop plays, wherever its way back left it.
    anims["placeMove1"] = [836, 870]
    anims["place2"] = [900, 934]
    L.pulse(tracks, 900, 934, "place2")
    anims["placeMove2"] = [936, 970]
    for j, start in ((1, 836), (2, 936)):
        L.appear(tracks, f"place{j}", start, False, before=True)
        L.appear(tracks, f"potOnShelf{j}", start, True, before=False)
        tracks[f"potOnShelf{j}"]["scale"] = [[start, 0.6], [start + 34, 1, "out"]]

    # The tray hints of the three floor tools and of the seed tools' button (parked at 1050)
    for k, (a, b) in {2: (980, 1010), 3: (1011, 1040), 4: (1060, 1090), 5: (1100, 1130)}.items():
        anims[f"btn{k}"] = [a, b]
        L.pulse(tracks, a, b, f"btn{k}")

    seed_planting(tracks, anims)

    # The category buttons come in after the fisher and leave with the tick (out of reach at x 1040).
    anims["gridIn1"] = [2200, 2240]
    anims["gridOut1"] = [2300, 2330]
    for k in range(1, 4):
        L.move(tracks, f"btnDress{k}", 2200, 2240, (OFF, DRESS[k - 1][1]), DRESS[k - 1])
        L.move(tracks, f"btnDress{k}", 2300, 2330, DRESS[k - 1], (OFF, DRESS[k - 1][1]))
    anims["clothOut1"] = [2340, 2400]
    for node in ("chairBroken", "table", "tableCloth"):
        tracks.setdefault(node, {})["scale"] = [[2340, 1], [2370, 1.1, "inout"], [2400, 1]]

    anims["sprayIn"] = [2500, 2540]
    L.appear(tracks, "spray", 2500, True, before=False)
    anims["sprayBlink"] = [2541, 2580]
    L.pulse(tracks, 2541, 2580, "spray")
    anims["sprayMove"] = [2600, 2900]
    tracks["spray"]["pos"] = [[2600, [820, 200]], [2700, [300, 300], "inout"], [2800, [650, 420], "inout"],
                              [2900, [820, 200], "inout"]]
    anims["popIn2"] = [2910, 2940]
    tracks["pop2"] = {"scale": [[2910, 0], [2940, 1, "out"], [2950, 1], [2980, 0, "in"]]}
    anims["popOut2"] = [2950, 2980]
    return {"fps": 60, "duration": 3000, "animations": anims, "tracks": tracks}


def visit_holes(tracks, anims, tool, home, first, spacing, move_stem, reach, hint_stem=None):
    """The tool goes to hole k and back in its move animation (after its hint loop, when it has
    one); returns the frame each move starts at."""
    starts = []
    for k in range(1, 4):
        frame = first + (k - 1) * spacing
        if hint_stem:
            anims[f"{hint_stem}{k}"] = [frame, frame + 30]
            L.pulse(tracks, frame, frame + 30, tool)
            frame += 40
        there = (HOLES[k - 1][0] + reach[0], HOLES[k - 1][1] + reach[1])
        anims[f"{move_stem}{k}"] = [frame, frame + 50]
        L.move(tracks, tool, frame, frame + 25, home, there)
        L.move(tracks, tool, frame + 26, frame + 50, there, home)
        starts.append(frame)
    return starts


def seed_planting(tracks, anims):
    """The digger and the seed bag come in; each tap digs, seeds or waters the next hole."""
    anims["digIn"] = [1200, 1240]
    L.move(tracks, "digger", 1200, 1240, (DIGGER[0], -80), DIGGER)
    L.move(tracks, "seedBag", 1200, 1240, (SEEDBAG[0], -80), SEEDBAG)
    for k, start in enumerate(visit_holes(tracks, anims, "digger", DIGGER, 1250, 60, "digMove", (0, 40)), start=1):
        tracks.setdefault(f"backMud/hole{k}", {})["opacity"] = [[start, 60], [start + 40, 255]]
    for k, start in enumerate(visit_holes(tracks, anims, "seedBag", SEEDBAG, 1430, 100, "smove", (0, 50),
                                          "sblink"), start=1):
        L.appear(tracks, f"backMud/seed{k}", start + 25, True, before=False)
    anims["showerIn"] = [1730, 1760]
    L.move(tracks, "waterTool", 1730, 1760, (WATERTOOL[0], -80), WATERTOOL)
    for k, start in enumerate(visit_holes(tracks, anims, "waterTool", WATERTOOL, 1770, 100, "showerMove", (40, 60),
                                          "shower"), start=1):
        tracks.setdefault(f"backMud/sprout{k}", {})["scale"] = [[start + 20, 0], [start + 50, 1, "out"]]


def garden_floor():
    return [
        pic("grassCut", (560, 110), (560, 150), "#3a7a2a", label="long grass"),
        # The dust lies over the water, as in the room: the brush shows the water the wiper then takes.
        pic("florWater", (560, 110), (560, 150), "#48c8", label=False),
        pic("florDust", (560, 110), (560, 150), "#9878", label=False),
        pic("dummy", (560, 110), (520, 140), "#0000", label=False),
        pic("brush", (900, 369), (60, 60), "#a63", visible=False, z=2),
        pic("wiper", (900, 369), (60, 60), "#36a", visible=False, z=2),
        pic("cutter", (900, 369), (70, 60), "#c33", visible=False, z=2,
            children=[L.particle("cutterPart", (35, 0))]),
        L.particle("dustPart", (560, 110), z=2),
        L.particle("waterPart", (560, 110), z=2),
    ]


def bed_and_tools():
    holes = [pic(f"hole{k}", (60 + 90 * (k - 1), 40), (50, 30), "#3b2210", label=False, shape="ellipse",
                 visible=False) for k in range(1, 4)]
    seeds = [L.sprite(f"seed{k}", (60 + 90 * (k - 1), 40), (14, 14), "#f3d36b", picture="garden/seed.png",
                      shape="circle", label=False, visible=False) for k in range(1, 4)]
    sprouts = [L.sprite(f"sprout{k}", (60 + 90 * (k - 1), 70), (30, 40), "#4c4", picture="garden/sprout.png",
                        label=False, scale=0) for k in range(1, 4)]
    return [
        pic("backMud", BED, (300, 80), "#6b4423", label=False, children=holes + seeds + sprouts),
        pic("digger", (DIGGER[0], -80), (50, 70), "#888", z=2),
        pic("seedBag", (SEEDBAG[0], -80), (50, 60), "#d9b36b", z=2),
        pic("waterTool", (WATERTOOL[0], -80), (60, 60), "#4a8fd8", z=2),
    ]


def furniture():
    return [
        pic("chairBroken", CHAIR, (80, 100), "#8a5a2a", label="broken chair"),
        pic("table", TABLE, (140, 80), "#a0703a"),
        pic("tableCloth", CLOTH, (150, 40), "#f6c", visible=False, z=1),
    ]


def decoration():
    grid = L.group("dressGrid", GRID_AT, [
        pic("dressGridBack", (212, 41), (440, 82), "#fffc", label=False),
        pic("down", (20, 41), (36, 60), "#48f"),
        pic("up", (405, 41), (36, 60), "#48f")], z=2, visible=False)
    nodes = [grid,
             named("selecItem", (480, 40), "gardenDeco/item_0/small/1.png", visible=False, z=1),
             # The shelf spot of the first pot shows the chair's decoration too; it stays hidden.
             named("replace1", PLACES[1][1], "gardenDeco/item_0/1.png", visible=False),
             pic("replace2", PLACES[2][1], (70, 70), "#0004", visible=False)]
    for k, (at, size) in enumerate(((CHAIR, (110, 120)), ((TABLE[0], TABLE[1] - 15), (150, 50)),
                                    ((CLOTH[0], CLOTH[1] + 12), (160, 36))), start=1):
        nodes.append(pic(f"rect{k}", at, size, "#ff08", visible=False, z=2))
        nodes.append(L.sprite(f"handP{k}", (at[0] + 40, at[1] + 60), (48, 60), "#fdb",
                              picture="garden/handP.png", visible=False, z=3))
    for k, what in enumerate(("chair", "table", "cloth"), start=1):
        nodes.append(pic(f"btnDress{k}", (OFF, DRESS[k - 1][1]), (70, 70), "#fc6", label=what))
    return nodes


def tray():
    icons = ["bin", "brush", "wiper", "cutter", "seeds"]
    nodes = [pic("btnGrid", (OFF, 340), (90, 380), "#fff8", label=False)]
    for k in range(1, 6):
        nodes.append(L.sprite(f"btn{k}", (OFF, TRAY[k - 1][1]), (64, 64), "#fff", picture=f"garden/btn{k}.png",
                              label=False, children=[L.sprite("item", (32, 32), (50, 50), "#468",
                                                              picture=f"garden/{icons[k - 1]}Icon.png",
                                                              label=icons[k - 1])]))
    return nodes


def bin_and_places():
    nodes = [named(f"item{k}", ITEMS[k - 1], f"bin/{k}.png") for k in range(1, 11)]
    nodes += [L.particle(f"itemPart{k}", ITEMS[k - 1], "particles/moveParticle.plist") for k in range(1, 11)]
    nodes.append(pic("binBack", (BIN_SPOT[0], 760), (140, 140), "#575", children=[
        named("itemDrop", (70, 70), "bin/1.png", visible=False)] + [
        named(f"binItem{k}", (20 + (k - 1) % 4 * 33, 30 + (k - 1) // 4 * 40), f"bin/{k}.png",
              visible=False, scale=0.5) for k in range(1, 11)]))
    nodes.append(pic("shelf", (470, 535), (460, 20), "#8a6a4a", label=False))
    for j in (1, 2):
        nodes.append(pic(f"place{j}", PLACES[j][0], (60, 70), ["", "#c96", "#9c6"][j], label=f"pot {j}"))
        nodes.append(L.sprite(f"potOnShelf{j}", PLACES[j][1], (60, 70), "", picture=f"garden/place{j}.png",
                              visible=False))
    return nodes


def piece_animations(tracks, anims, frames, homes, spots, settle):
    """Piece k's hint loop ("stick" + k) ends where its panel is parked while it is carried; from
    there "stickMove" + k settles it from its home onto its spot."""
    for k, park in enumerate(frames, start=1):
        anims[f"stick{k}"] = [park - 30, park - 1]
        L.pulse(tracks, park - 30, park - 1, f"lampBtn{k}")
        anims[f"stickMove{k}"] = [park, park + settle]
        L.move(tracks, f"lampBtn{k}", park, park + settle, homes[k - 1], spots[k - 1])


def chair_panel():
    children = [pic("w4chairBack", (480, 340), (700, 420), "#fff4e0", label=False),
                pic("lampShadow", (450, 370), (160, 180), "#5558", visible=False)]
    # Faint ghosts show the player where each piece goes; the pieces cover them once settled.
    children += [pic_as(f"w4chairGhost{k}", f"w4chairGhost{k}", CHAIR_SPOTS[k - 1], size, "#8a5a2a40", label=False)
                 for k, (_, size) in enumerate(CHAIR_PARTS, start=1)]
    children += [pic_as(f"lampBtn{k}", f"w4chairPiece{k}", CHAIR_HOMES[k - 1], size, "#8a5a2a", label=part)
                 for k, (part, size) in enumerate(CHAIR_PARTS, start=1)]
    tracks, anims = {}, {}
    piece_animations(tracks, anims, CHAIR_FRAMES, CHAIR_HOMES, CHAIR_SPOTS, 30)
    return L.group("working2", (0, 0), children, z=3), {
        "target": "Level4.csb#working2", "fps": 60, "duration": 300, "animations": anims, "tracks": tracks}


def cloth_panel():
    children = [pic("w4clothBack", (480, 340), (760, 420), "#f0fff0", label=False),
                pic("w4clothTable", (560, 350), (400, 180), "#a0703a", label=False)]
    children += [pic_as(f"m{k}", f"w4clothSpot{k}", CLOTH_SPOTS[k - 1], (60, 50), "#fff6", label=False)
                 for k in range(1, 11)]
    children += [pic_as(f"lampBtn{k}", f"w4clothPiece{k}", CLOTH_HOMES[k - 1], (60, 50), "#f6c",
                        label=str(k)) for k in range(1, 11)]
    tracks, anims = {}, {}
    piece_animations(tracks, anims, CLOTH_FRAMES, CLOTH_HOMES, CLOTH_SPOTS, 40)
    for k in range(4, 11):  # the stacked pieces wait unseen until their turn
        L.appear(tracks, f"lampBtn{k}", CLOTH_FRAMES[k - 1] - 30, True, before=False)
    anims["binOut"] = [1100, 1140]
    tracks["w4clothTable"] = {"scale": [[1100, 1], [1120, 1.05, "inout"], [1140, 1]]}
    return L.group("working3", (0, 0), children, z=3), {
        "target": "Level4.csb#working3", "fps": 60, "duration": 1150, "animations": anims, "tracks": tracks}


def fisher_panel():
    hand = L.sprite("handd", (60, 190), (40, 50), "#e0c0a0", picture="garden/handd.png", visible=False,
                    shape="ellipse", label="tap")
    children = [pic("w4fisherBack", (480, 340), (820, 420), "#e0f0ff", label=False),
                pic("w4pond", (480, 200), (360, 90), "#48c", label="pond", opacity=40),
                pic("fisher", (480, 330), (120, 160), "#7a6", scale=0, children=[hand]),
                pic("pipe", PIPE, (90, 60), "#777", scale=0)]
    tracks, anims = {}, {}
    anims["fIn"] = [0, 30]
    tracks["fisher"] = {"scale": [[0, 0], [30, 1, "out"]], "rot": []}
    opacity = []
    for k in range(1, 7):
        start = 40 + (k - 1) * 50
        anims[f"f{k}"] = [start, start + 40]
        tracks["fisher"]["rot"] += [[start, 0], [start + 20, -15, "inout"], [start + 40, 0]]
        opacity += [[start, 40 + (k - 1) * 35], [start + 40, 40 + k * 35]]
    tracks["w4pond"] = {"opacity": opacity}
    anims["pipeIn"] = [350, 380]
    tracks["pipe"] = {"scale": [[350, 0], [380, 1, "out"]], "rot": [[390, 0], [420, -30, "inout"], [460, 0]]}
    anims["pipeMove"] = [390, 460]
    tracks["w4pond"]["opacity"] += [[390, 250], [460, 255]]
    return L.group("working4", (0, 0), children, z=3), {
        "target": "Level4.csb#working4", "fps": 60, "duration": 470, "animations": anims, "tracks": tracks}


def box_panel():
    dots = [L.sprite(f"dummy{i}", at, (40, 40), "#f4a", picture="levels/dot.png")
            for i, at in enumerate(L.BOX_DOTS, start=1)]
    return L.group("working5", (0, 0), z=3, children=[
        # As high as the room's, so that it ends above the tick that confirms it.
        pic("w4boxBack", (480, 340), (700, 400), "#fef", label=False)] + L.box_outline() + dots + [
        L.sprite("box", (588, 344), (120, 100), "#f6c", picture="levels/box.png", scale=0),
        L.particle("round", L.BOX_DOTS[0], "particles/moveParticle.plist"),
        L.particle("shineStar", (588, 344)),
    ])


def garden():
    panel_children, panel1_timeline = L.wand_panel(prefix="g4")
    children = [pic("bg", (480, 320), (960, 640), "#cfe8c0", label=False),
                pic("w4wall", (480, 560), (960, 160), "#e8e0d0", label=False)]
    children += garden_floor() + bed_and_tools() + furniture() + bin_and_places() + decoration()
    children.append(L.group("working1", (0, 0), [
        pic("w4panel1Back", (480, 340), (700, 400), "#ffefd5", label=False)] + panel_children))
    chair, chair_timeline = chair_panel()
    cloth, cloth_timeline = cloth_panel()
    fisher, fisher_timeline = fisher_panel()
    children += [chair, cloth, fisher, box_panel()]
    children += tray() + [
        pic("spray", (820, 200), (60, 100), "#4cf", visible=False),
        pic("bgClean", (480, 320), (960, 640), "#f4eee444", label=False),
        L.particle("magicShine1", (300, 350)),
        L.particle("magicShine2", (650, 350)),
        L.particle("binPart", (BIN_SPOT[0], BIN_SPOT[1])),
        pic("pop", (480, 400), (300, 160), "#fff", scale=0, label="Magic!"),
        pic("pop2", (480, 400), (300, 160), "#fff", scale=0, label="All clean!"),
    ]
    children += L.frame_nodes(4, True)
    L.write("Level4", {"size": [960, 640], "children": children, "timeline": main_timeline()})
    panel1_timeline["target"] = "Level4.csb#working1"
    L.write("Level4Working1", {"timeline": panel1_timeline})
    L.write("Level4Working2", {"timeline": chair_timeline})
    L.write("Level4Working3", {"timeline": cloth_timeline})
    L.write("Level4Working4", {"timeline": fisher_timeline})
    L.write_box_panel("Level4")
    L.write("Level4Bg", {"timeline": {"target": "Level4.csb#bg", "fps": 60, "duration": 240,
                                      "animations": {"ani": [0, 240]},
                                      "tracks": {"": {"opacity": [[0, 255], [120, 235, "inout"], [240, 255]]}}}})


if __name__ == "__main__":
    L.learn_shared_pictures()
    garden()
