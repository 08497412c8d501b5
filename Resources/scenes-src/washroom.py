#!/usr/bin/env python3
"""Writes the washroom's stand-in scene sources (Resources/scenes/Level3*.json): the room with its
basin, commode and tub, the tool tray, the decoration spots and grid, and the five work panels.

Run it after changing the layout: python3 Resources/scenes-src/washroom.py
The work panels sit at (0, 0), scale 1, so their children share the layer's coordinates. The
washroom's own pictures are declared inline under "washroom/"; the named pictures the game sets at
run time are in Resources/pictures/washroom.json."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levels as L  # noqa: E402  (the shared helpers; its own files stay its own)


def pic(name, pos, size, fill, **extra):
    return L.sprite(name, pos, size, fill, picture=f"washroom/{name}.png", **extra)


TRAY = [(900, 480), (900, 410), (900, 340), (900, 270), (900, 200)]
DRESS = [(900, 450), (900, 350), (900, 250)]
ITEMS = [(330, 80), (430, 150), (530, 70), (620, 140), (710, 80), (800, 150)]
PLACES = {1: ((268, 290), (560, 250)), 2: ((171, 190), (706, 515))}  # home, place
FIXTURES = {2: ("bason", "basen", (125, 320)), 3: ("comode", "comode", (390, 360)), 4: ("tub", "tub", (730, 340))}
SHOWN_AS = {2: "basin", 3: "commode", 4: "tub"}  # what the player reads on a fixture, whatever its files are called
GRID_AT = (260, 0)          # "dressGrid": the cells (89, 41), (212, 41), (336, 41) sit low on the screen
# The close-ups stand right of the girls, who are drawn over the panels, and below place2's place.
PANEL_AT, PANEL_SIZE = (580, 290), (620, 380)
# The fixture inside its close-up, holding the brush's particle points and the tools' hint points.
FIXTURE_AT = (445, 285)
GIRLS = [(120, 120), (220, 120)]  # where the girls stand, lower than in the room
DECO1, DECO2_LOCAL, DECO3 = (150, 470), (160, 45), (560, 480)
DECO2 = (DECO1[0] - 55 + DECO2_LOCAL[0], DECO1[1] - 45 + DECO2_LOCAL[1])  # deco1 is 110 x 90


def main_timeline():
    tracks, anims = {}, {}
    L.girls_and_pop(tracks, anims, spots=GIRLS)

    # The tray comes in with the cut scene and goes out after the floor (gridOut).
    anims["btnIn"] = [201, 240]
    anims["gridOut"] = [1300, 1330]
    for k in range(1, 6):
        L.move(tracks, f"btn{k}", 201, 240, (1040, TRAY[k - 1][1]), TRAY[k - 1])
        L.move(tracks, f"btn{k}", 1300, 1330, TRAY[k - 1], (1040, TRAY[k - 1][1]))
    L.move(tracks, "btnGrid", 201, 240, (1040, 340), (900, 340))
    L.move(tracks, "btnGrid", 1300, 1330, (900, 340), (1040, 340))
    anims["btn1"] = [241, 280]
    L.pulse(tracks, 241, 280, "btn1")

    anims["binIn"] = [300, 340]
    L.move(tracks, "binBack", 300, 340, (480, 760), (480, 380))
    anims["itemDrop"] = [341, 380]
    tracks["binBack/itemDrop"] = {"pos": [[341, [70, 190]], [380, [70, 70], "in"]],
                                  "visible": [[0, False], [341, True], [380, False]]}
    anims["binOut"] = [400, 440]
    L.move(tracks, "binBack", 400, 440, (480, 380), (480, 760))

    # The objects back on their shadows (parked at 835 and 935 while carried)
    anims["place1"] = [800, 834]
    L.pulse(tracks, 800, 834, "place1")
    anims["placeMove1"] = [836, 870]
    L.move(tracks, "place1", 836, 870, PLACES[1][0], PLACES[1][1])
    anims["place2"] = [900, 934]
    L.pulse(tracks, 900, 934, "place2")
    anims["placeMove2"] = [936, 970]
    L.move(tracks, "place2", 936, 970, PLACES[2][0], PLACES[2][1])

    # The tray hints of the four floor tools (parked at 1050 while a tool is carried)
    for k, (a, b) in {2: (980, 1010), 3: (1011, 1040), 4: (1060, 1090), 5: (1100, 1130)}.items():
        anims[f"btn{k}"] = [a, b]
        L.pulse(tracks, a, b, f"btn{k}")

    # The category buttons come in after the tub and leave with the tick (out of reach at x 1040).
    anims["gridIn1"] = [1400, 1440]
    anims["gridOut1"] = [1500, 1530]
    for k in range(1, 4):
        L.move(tracks, f"btnDress{k}", 1400, 1440, (1040, DRESS[k - 1][1]), DRESS[k - 1])
        L.move(tracks, f"btnDress{k}", 1500, 1530, DRESS[k - 1], (1040, DRESS[k - 1][1]))
    anims["clothOut1"] = [1540, 1600]
    tracks["deco3"] = {"scale": [[1540, 1], [1570, 1.1, "inout"], [1600, 1]]}
    tracks["deco1"] = {"scale": [[1540, 1], [1570, 1.1, "inout"], [1600, 1]]}

    L.spray_finish(tracks, anims)
    return {"fps": 60, "duration": 2800, "animations": anims, "tracks": tracks}


def fixtures():
    """The dirty fixtures in the room; the clean basin lies hidden over the dirty one."""
    basin, commode, tub = FIXTURES[2][2], FIXTURES[3][2], FIXTURES[4][2]
    return [
        pic("basinDirty", basin, (130, 110), "#a98", label="basin"),
        pic("basonClean", basin, (130, 110), "#eef", visible=False, label="basin"),
        pic("comode", commode, (100, 130), "#a98", label="commode"),
        pic("tub", tub, (220, 120), "#a98"),
    ]


def decoration():
    nodes = [L.dress_grid(pic, GRID_AT),
             L.named("selecItem", (480, 40), "DecoItemTruck/item_0/small/1.png", visible=False, z=1),
             L.named("deco1", DECO1, "DecoItemTruck/item_0/1.png", visible=False, children=[
                 L.named("deco2", DECO2_LOCAL, "DecoItemTruck/item_1/1.png", visible=False)]),
             pic("deco3", DECO3, (120, 90), "#c9d")]
    for k, at in enumerate((DECO1, DECO2, DECO3), start=1):
        nodes.append(pic(f"rect{k}", at, (120, 100), "#ff08", visible=False))
        nodes.append(L.sprite(f"handP{k}", (at[0] + 30, at[1] - 50), (48, 60), "#fdb",
                              picture="washroom/handP.png", visible=False))
    for k, what in enumerate(("mirror", "shelf", "frame"), start=1):
        nodes.append(pic(f"btnDress{k}", (1040, DRESS[k - 1][1]), (70, 70), "#fc6", label=what))
    return nodes


def floor():
    return [
        pic("florDust", (500, 110), (560, 150), "#9878", label=False),
        pic("florFoam", (500, 110), (560, 150), "#fff8", label=False, opacity=0),
        pic("florWater", (500, 110), (560, 150), "#48c8", label=False, opacity=0),
        pic("dummy", (500, 110), (520, 140), "#0000", label=False),
        L.named("cleaner", (900, 370), "level3/clean1.png", visible=False, z=2,
              children=[L.particle("dropPart", (30, 0))]),
        pic("brush", (881, 290), (60, 60), "#a63", visible=False, z=2),
        pic("shower", (920, 190), (60, 60), "#6ac", visible=False, z=2,
            children=[L.particle("showerPart", (30, 0))]),
        pic("wiper", (900, 369), (60, 60), "#36a", visible=False),
        L.particle("dustPart1", (500, 110), z=2),
        L.particle("waterPart", (500, 110)),
    ]


def tray():
    icons = ["bin", "cleaner", "brush", "shower", "wiper"]
    nodes = [pic("btnGrid", (1040, 340), (90, 380), "#fff8", label=False)]
    for k in range(1, 6):
        nodes.append(L.sprite(f"btn{k}", (1040, TRAY[k - 1][1]), (64, 64), "#fff", picture=f"washroom/btn{k}.png",
                              label=False, children=[L.sprite("item", (32, 32), (50, 50), "#468",
                                                              picture=f"washroom/{icons[k - 1]}Icon.png",
                                                              label=icons[k - 1])]))
    return nodes


def bin_and_places():
    nodes = [L.named(f"item{k}", ITEMS[k - 1], f"binItemsOne/{k}.png") for k in range(1, 7)]
    nodes.append(pic("binBack", (480, 760), (140, 140), "#575", children=[
        L.named("itemDrop", (70, 70), "binItemsOne/1.png", visible=False)] + [
        L.named(f"binItem{k}", (25 + (k - 1) % 3 * 45, 40 + (k - 1) // 3 * 45), f"binItemsOne/{k}.png",
              visible=False, scale=0.5) for k in range(1, 7)]))
    for j in (1, 2):
        nodes.append(pic(f"shadow{j}", PLACES[j][1], (70, 70), "#0004", visible=False))
        # place2's home lies where the girls stand (local z-orders 1 and 2): it is drawn over them.
        nodes.append(pic(f"place{j}", PLACES[j][0], (70, 70), ["", "#a7c", "#7ac"][j], z=3 if j == 2 else 0))
    return nodes


def fixture_panel(k):
    name, layer, _ = FIXTURES[k]
    tools = ["cleaner", "brush", "shower"]
    children = [pic(f"w3panel{k}Back", PANEL_AT, PANEL_SIZE, "#eef8ff", label=False),
                pic(f"w3fixture{k}", FIXTURE_AT, (300, 210), "#ccd", label=False),
                pic(f"{name}Dust", FIXTURE_AT, (280, 190), "#9878", label=f"dirty {SHOWN_AS[k]}"),
                pic(f"{layer}Foam", FIXTURE_AT, (280, 190), "#fffa", opacity=0, label="foam")]
    for b in range(1, 4):
        children.append(L.sprite(f"itemBtn{b}", (760, 420 - (b - 1) * 100), (70, 70), "#fff",
                                 picture=f"washroom/w3itemBtn{k}{b}.png", label=False,
                                 children=[L.sprite("item", (35, 35), (50, 50), "#468",
                                                    picture=f"washroom/{tools[b - 1]}Icon.png",
                                                    label=tools[b - 1])]))
    return L.group(f"working{k}", (0, 0), children)


def box_panel():
    dots = [L.sprite(f"dummy{i}", at, (40, 40), "#f4a", picture="washroom/dot.png", shape="circle")
            for i, at in enumerate(L.BOX_DOTS, start=1)]
    return L.group("working5", (0, 0), [pic("w3panel5Back", PANEL_AT, PANEL_SIZE, "#fef", label=False)]
                   + L.box_outline() + dots + [
        pic("box", (588, 344), (120, 100), "#f6c", scale=0),
        L.particle("round", L.BOX_DOTS[0], "particles/moveParticle.plist"),
        L.particle("shineStar", (588, 344)),
    ])


def washroom():
    panel_children, panel1_timeline = L.wand_panel(prefix="w3")
    children = [pic("w3room", (480, 320), (960, 640), "#d0d8f0", label=False)]
    children += fixtures() + floor() + bin_and_places() + decoration()
    children.append(L.group("working1", (0, 0), [
        pic("w3panel1Back", (480, 340), (700, 400), "#ffefd5", label=False)] + panel_children))
    children += [fixture_panel(k) for k in (2, 3, 4)] + [box_panel()]
    children += tray() + [
        pic("spray", (820, 200), (60, 100), "#4cf", visible=False),
        pic("bgClean", (480, 320), (960, 640), "#f4eee444", label=False),
        L.particle("magicShine1", (300, 350)),
        L.particle("magicShine2", (650, 350)),
        L.particle("binPart", (480, 380)),
        L.particle("shinePart", (480, 320)),
        pic("pop", (480, 400), (300, 160), "#fff", scale=0),
        pic("pop2", (480, 400), (300, 160), "#fff", scale=0),
    ]
    children += L.frame_nodes(3, False)
    L.write("Level3", {"size": [960, 640], "children": children, "timeline": main_timeline()})
    panel1_timeline["target"] = "Level3.csb#working1"
    L.write("Level3Working1", {"timeline": panel1_timeline})
    for k in (2, 3, 4):
        tracks, anims = {}, {}
        for b in range(1, 4):
            start = (b - 1) * 50
            anims[f"btn{b}"] = [start, start + 40]
            L.pulse(tracks, start, start + 40, f"itemBtn{b}")
        L.write(f"Level3Working{k}", {"timeline": {"target": f"Level3.csb#working{k}", "fps": 60, "duration": 1100,
                                                  "animations": anims, "tracks": tracks}})
    L.write_box_panel("Level3")


if __name__ == "__main__":
    L.learn_shared_pictures()
    washroom()
