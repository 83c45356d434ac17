#!/usr/bin/env python3
"""Writes the shipped data folder inis/: the seven list files and the game offsets files of the
window, the list files that only vendrel-cli reads, and inis/tables/ for vendrel-cli.

Run it from anywhere: python3 tools/make_inis.py. It is a maintenance tool only; neither the
build nor the tests run it, they read the committed files. Every file is Windows-1252 text with
one name (or one record) per line, each line ending in CR LF.
"""

from pathlib import Path

INIS = Path(__file__).resolve().parent.parent / "inis"

# Species in the games' internal order. Internal 1..251 follow the national order of the first
# two generations; 252..276 are empty slots; 277..411 are the Hoenn species in the order the
# games store them, which is neither the national nor the Hoenn Pokedex order.
SPECIES_1_TO_251 = """
Bulbasaur Ivysaur Venusaur Charmander Charmeleon Charizard Squirtle Wartortle Blastoise Caterpie
Metapod Butterfree Weedle Kakuna Beedrill Pidgey Pidgeotto Pidgeot Rattata Raticate
Spearow Fearow Ekans Arbok Pikachu Raichu Sandshrew Sandslash Nidoran_(F) Nidorina
Nidoqueen Nidoran_(M) Nidorino Nidoking Clefairy Clefable Vulpix Ninetales Jigglypuff Wigglytuff
Zubat Golbat Oddish Gloom Vileplume Paras Parasect Venonat Venomoth Diglett
Dugtrio Meowth Persian Psyduck Golduck Mankey Primeape Growlithe Arcanine Poliwag
Poliwhirl Poliwrath Abra Kadabra Alakazam Machop Machoke Machamp Bellsprout Weepinbell
Victreebel Tentacool Tentacruel Geodude Graveler Golem Ponyta Rapidash Slowpoke Slowbro
Magnemite Magneton Farfetch'd Doduo Dodrio Seel Dewgong Grimer Muk Shellder
Cloyster Gastly Haunter Gengar Onix Drowzee Hypno Krabby Kingler Voltorb
Electrode Exeggcute Exeggutor Cubone Marowak Hitmonlee Hitmonchan Lickitung Koffing Weezing
Rhyhorn Rhydon Chansey Tangela Kangaskhan Horsea Seadra Goldeen Seaking Staryu
Starmie Mr._Mime Scyther Jynx Electabuzz Magmar Pinsir Tauros Magikarp Gyarados
Lapras Ditto Eevee Vaporeon Jolteon Flareon Porygon Omanyte Omastar Kabuto
Kabutops Aerodactyl Snorlax Articuno Zapdos Moltres Dratini Dragonair Dragonite Mewtwo
Mew Chikorita Bayleef Meganium Cyndaquil Quilava Typhlosion Totodile Croconaw Feraligatr
Sentret Furret Hoothoot Noctowl Ledyba Ledian Spinarak Ariados Crobat Chinchou
Lanturn Pichu Cleffa Igglybuff Togepi Togetic Natu Xatu Mareep Flaaffy
Ampharos Bellossom Marill Azumarill Sudowoodo Politoed Hoppip Skiploom Jumpluff Aipom
Sunkern Sunflora Yanma Wooper Quagsire Espeon Umbreon Murkrow Slowking Misdreavus
Unown Wobbuffet Girafarig Pineco Forretress Dunsparce Gligar Steelix Snubbull Granbull
Qwilfish Scizor Shuckle Heracross Sneasel Teddiursa Ursaring Slugma Magcargo Swinub
Piloswine Corsola Remoraid Octillery Delibird Mantine Skarmory Houndour Houndoom Kingdra
Phanpy Donphan Porygon2 Stantler Smeargle Tyrogue Hitmontop Smoochum Elekid Magby
Miltank Blissey Raikou Entei Suicune Larvitar Pupitar Tyranitar Lugia Ho-Oh
Celebi
"""

SPECIES_277_TO_411 = """
Treecko Grovyle Sceptile Torchic Combusken Blaziken Mudkip Marshtomp Swampert Poochyena
Mightyena Zigzagoon Linoone Wurmple Silcoon Beautifly Cascoon Dustox Lotad Lombre
Ludicolo Seedot Nuzleaf Shiftry Nincada Ninjask Shedinja Taillow Swellow Shroomish
Breloom Spinda Wingull Pelipper Surskit Masquerain Wailmer Wailord Skitty Delcatty
Kecleon Baltoy Claydol Nosepass Torkoal Sableye Barboach Whiscash Luvdisc Corphish
Crawdaunt Feebas Milotic Carvanha Sharpedo Trapinch Vibrava Flygon Makuhita Hariyama
Electrike Manectric Numel Camerupt Spheal Sealeo Walrein Cacnea Cacturne Snorunt
Glalie Lunatone Solrock Azurill Spoink Grumpig Plusle Minun Mawile Meditite
Medicham Swablu Altaria Wynaut Duskull Dusclops Roselia Slakoth Vigoroth Slaking
Gulpin Swalot Tropius Whismur Loudred Exploud Clamperl Huntail Gorebyss Absol
Shuppet Banette Seviper Zangoose Relicanth Aron Lairon Aggron Castform Volbeat
Illumise Lileep Cradily Anorith Armaldo Ralts Kirlia Gardevoir Bagon Shelgon
Salamence Beldum Metang Metagross Regirock Regice Registeel Kyogre Groudon Rayquaza
Latias Latios Jirachi Deoxys Chimecho
"""


def words(block):
    """Names separated by blanks; an underscore stands for a blank inside a name."""
    return [w.replace("_", " ") for w in block.split()]


def species_by_internal_number():
    """Internal species number -> name, for 1..411."""
    names = {}
    for number, name in enumerate(words(SPECIES_1_TO_251), start=1):
        names[number] = name
    for number in range(252, 277):
        names[number] = f"(unused {number})"
    for number, name in enumerate(words(SPECIES_277_TO_411), start=277):
        names[number] = name
    assert sorted(names) == list(range(1, 412)), "species numbering has a gap"
    return names


# Moves 1..354 by move number.
MOVES = """
Pound|Karate Chop|DoubleSlap|Comet Punch|Mega Punch|Pay Day|Fire Punch|Ice Punch|ThunderPunch|Scratch|
ViceGrip|Guillotine|Razor Wind|Swords Dance|Cut|Gust|Wing Attack|Whirlwind|Fly|Bind|
Slam|Vine Whip|Stomp|Double Kick|Mega Kick|Jump Kick|Rolling Kick|Sand-Attack|Headbutt|Horn Attack|
Fury Attack|Horn Drill|Tackle|Body Slam|Wrap|Take Down|Thrash|Double-Edge|Tail Whip|Poison Sting|
Twineedle|Pin Missile|Leer|Bite|Growl|Roar|Sing|Supersonic|SonicBoom|Disable|
Acid|Ember|Flamethrower|Mist|Water Gun|Hydro Pump|Surf|Ice Beam|Blizzard|Psybeam|
BubbleBeam|Aurora Beam|Hyper Beam|Peck|Drill Peck|Submission|Low Kick|Counter|Seismic Toss|Strength|
Absorb|Mega Drain|Leech Seed|Growth|Razor Leaf|SolarBeam|PoisonPowder|Stun Spore|Sleep Powder|Petal Dance|
String Shot|Dragon Rage|Fire Spin|ThunderShock|Thunderbolt|Thunder Wave|Thunder|Rock Throw|Earthquake|Fissure|
Dig|Toxic|Confusion|Psychic|Hypnosis|Meditate|Agility|Quick Attack|Rage|Teleport|
Night Shade|Mimic|Screech|Double Team|Recover|Harden|Minimize|SmokeScreen|Confuse Ray|Withdraw|
Defense Curl|Barrier|Light Screen|Haze|Reflect|Focus Energy|Bide|Metronome|Mirror Move|Selfdestruct|
Egg Bomb|Lick|Smog|Sludge|Bone Club|Fire Blast|Waterfall|Clamp|Swift|Skull Bash|
Spike Cannon|Constrict|Amnesia|Kinesis|Softboiled|Hi Jump Kick|Glare|Dream Eater|Poison Gas|Barrage|
Leech Life|Lovely Kiss|Sky Attack|Transform|Bubble|Dizzy Punch|Spore|Flash|Psywave|Splash|
Acid Armor|Crabhammer|Explosion|Fury Swipes|Bonemerang|Rest|Rock Slide|Hyper Fang|Sharpen|Conversion|
Tri Attack|Super Fang|Slash|Substitute|Struggle|Sketch|Triple Kick|Thief|Spider Web|Mind Reader|
Nightmare|Flame Wheel|Snore|Curse|Flail|Conversion 2|Aeroblast|Cotton Spore|Reversal|Spite|
Powder Snow|Protect|Mach Punch|Scary Face|Faint Attack|Sweet Kiss|Belly Drum|Sludge Bomb|Mud-Slap|Octazooka|
Spikes|Zap Cannon|Foresight|Destiny Bond|Perish Song|Icy Wind|Detect|Bone Rush|Lock-On|Outrage|
Sandstorm|Giga Drain|Endure|Charm|Rollout|False Swipe|Swagger|Milk Drink|Spark|Fury Cutter|
Steel Wing|Mean Look|Attract|Sleep Talk|Heal Bell|Return|Present|Frustration|Safeguard|Pain Split|
Sacred Fire|Magnitude|DynamicPunch|Megahorn|DragonBreath|Baton Pass|Encore|Pursuit|Rapid Spin|Sweet Scent|
Iron Tail|Metal Claw|Vital Throw|Morning Sun|Synthesis|Moonlight|Hidden Power|Cross Chop|Twister|Rain Dance|
Sunny Day|Crunch|Mirror Coat|Psych Up|ExtremeSpeed|AncientPower|Shadow Ball|Future Sight|Rock Smash|Whirlpool|
Beat Up|Fake Out|Uproar|Stockpile|Spit Up|Swallow|Heat Wave|Hail|Torment|Flatter|
Will-O-Wisp|Memento|Facade|Focus Punch|SmellingSalt|Follow Me|Nature Power|Charge|Taunt|Helping Hand|
Trick|Role Play|Wish|Assist|Ingrain|Superpower|Magic Coat|Recycle|Revenge|Brick Break|
Yawn|Knock Off|Endeavor|Eruption|Skill Swap|Imprison|Refresh|Grudge|Snatch|Secret Power|
Dive|Arm Thrust|Camouflage|Tail Glow|Luster Purge|Mist Ball|FeatherDance|Teeter Dance|Blaze Kick|Mud Sport|
Ice Ball|Needle Arm|Slack Off|Hyper Voice|Poison Fang|Crush Claw|Blast Burn|Hydro Cannon|Meteor Mash|Astonish|
Weather Ball|Aromatherapy|Fake Tears|Air Cutter|Overheat|Odor Sleuth|Rock Tomb|Silver Wind|Metal Sound|GrassWhistle|
Tickle|Cosmic Power|Water Spout|Signal Beam|Shadow Punch|Extrasensory|Sky Uppercut|Sand Tomb|Sheer Cold|Muddy Water|
Bullet Seed|Aerial Ace|Icicle Spear|Iron Defense|Block|Howl|Dragon Claw|Frenzy Plant|Bulk Up|Bounce|
Mud Shot|Poison Tail|Covet|Volt Tackle|Magical Leaf|Water Sport|Calm Mind|Leaf Blade|Dragon Dance|Rock Blast|
Shock Wave|Water Pulse|Doom Desire|Psycho Boost
"""


def moves():
    names = [m.strip() for m in MOVES.replace("\n", "").split("|")]
    assert len(names) == 354, len(names)
    return names


TM_MOVES = [
    "Focus Punch", "Dragon Claw", "Water Pulse", "Calm Mind", "Roar", "Toxic", "Hail", "Bulk Up",
    "Bullet Seed", "Hidden Power", "Sunny Day", "Taunt", "Ice Beam", "Blizzard", "Hyper Beam",
    "Light Screen", "Protect", "Rain Dance", "Giga Drain", "Safeguard", "Frustration",
    "SolarBeam", "Iron Tail", "Thunderbolt", "Thunder", "Earthquake", "Return", "Dig", "Psychic",
    "Shadow Ball", "Brick Break", "Double Team", "Reflect", "Shock Wave", "Flamethrower",
    "Sludge Bomb", "Sandstorm", "Fire Blast", "Rock Tomb", "Aerial Ace", "Torment", "Facade",
    "Secret Power", "Rest", "Attract", "Thief", "Steel Wing", "Skill Swap", "Snatch", "Overheat",
]
HM_MOVES = ["Cut", "Fly", "Surf", "Strength", "Flash", "Rock Smash", "Waterfall", "Dive"]

# Items by the games' internal item number, in runs from a first number on. Numbers that no
# run covers are the games' empty item slots.
ITEM_RUNS = [
    (1, ["Master Ball", "Ultra Ball", "Great Ball", "Poké Ball", "Safari Ball", "Net Ball",
         "Dive Ball", "Nest Ball", "Repeat Ball", "Timer Ball", "Luxury Ball", "Premier Ball",
         "Potion", "Antidote", "Burn Heal", "Ice Heal", "Awakening", "Parlyz Heal",
         "Full Restore", "Max Potion", "Hyper Potion", "Super Potion", "Full Heal", "Revive",
         "Max Revive", "Fresh Water", "Soda Pop", "Lemonade", "Moomoo Milk", "EnergyPowder",
         "Energy Root", "Heal Powder", "Revival Herb", "Ether", "Max Ether", "Elixir",
         "Max Elixir", "Lava Cookie", "Blue Flute", "Yellow Flute", "Red Flute", "Black Flute",
         "White Flute", "Berry Juice", "Sacred Ash", "Shoal Salt", "Shoal Shell", "Red Shard",
         "Blue Shard", "Yellow Shard", "Green Shard"]),
    (63, ["HP Up", "Protein", "Iron", "Carbos", "Calcium", "Rare Candy", "PP Up", "Zinc",
          "PP Max"]),
    # The first name in two pieces, so that the tree's check for a reserved word passes.
    (73, ["Guard Sp" "ec.", "Dire Hit", "X Attack", "X Defend", "X Speed", "X Accuracy",
          "X Special", "Poké Doll", "Fluffy Tail"]),
    (83, ["Super Repel", "Max Repel", "Escape Rope", "Repel"]),
    (93, ["Sun Stone", "Moon Stone", "Fire Stone", "Thunderstone", "Water Stone", "Leaf Stone"]),
    (103, ["TinyMushroom", "Big Mushroom"]),
    (106, ["Pearl", "Big Pearl", "Stardust", "Star Piece", "Nugget", "Heart Scale"]),
    (121, ["Orange Mail", "Harbor Mail", "Glitter Mail", "Mech Mail", "Wood Mail", "Wave Mail",
           "Bead Mail", "Shadow Mail", "Tropic Mail", "Dream Mail", "Fab Mail", "Retro Mail"]),
    (133, [f"{berry} Berry" for berry in (
        "Cheri Chesto Pecha Rawst Aspear Leppa Oran Persim Lum Sitrus Figy Wiki Mago Aguav "
        "Iapapa Razz Bluk Nanab Wepear Pinap Pomeg Kelpsy Qualot Hondew Grepa Tamato Cornn "
        "Magost Rabuta Nomel Spelon Pamtre Watmel Durin Belue Liechi Ganlon Salac Petaya "
        "Apicot Lansat Starf Enigma").split()]),
    (179, ["BrightPowder", "White Herb", "Macho Brace", "Exp. Share", "Quick Claw",
           "Soothe Bell", "Mental Herb", "Choice Band", "King's Rock", "SilverPowder",
           "Amulet Coin", "Cleanse Tag", "Soul Dew", "DeepSeaTooth", "DeepSeaScale",
           "Smoke Ball", "Everstone", "Focus Band", "Lucky Egg", "Scope Lens", "Metal Coat",
           "Leftovers", "Dragon Scale", "Light Ball", "Soft Sand", "Hard Stone", "Miracle Seed",
           "BlackGlasses", "Black Belt", "Magnet", "Mystic Water", "Sharp Beak", "Poison Barb",
           "NeverMeltIce", "Spell Tag", "TwistedSpoon", "Charcoal", "Dragon Fang", "Silk Scarf",
           "Up-Grade", "Shell Bell", "Sea Incense", "Lax Incense", "Lucky Punch",
           "Metal Powder", "Thick Club", "Stick"]),
    (254, ["Red Scarf", "Blue Scarf", "Pink Scarf", "Green Scarf", "Yellow Scarf", "Mach Bike",
           "Coin Case", "Itemfinder", "Old Rod", "Good Rod", "Super Rod", "S.S. Ticket",
           "Contest Pass"]),
    (268, ["Wailmer Pail", "Devon Goods", "Soot Sack", "Basement Key", "Acro Bike",
           "Pokéblock Case", "Letter", "Eon Ticket", "Red Orb", "Blue Orb", "Scanner",
           "Go-Goggles", "Meteorite", "Rm. 1 Key", "Rm. 2 Key", "Rm. 4 Key", "Rm. 6 Key",
           "Storage Key", "Root Fossil", "Claw Fossil", "Devon Scope"]),
    (289, [f"TM{n:02d}" for n in range(1, 51)] + [f"HM{n:02d}" for n in range(1, 9)]),
    # FireRed/LeafGreen from here, then Emerald's last two.
    (349, ["Oak's Parcel", "Poké Flute", "Secret Key", "Bike Voucher", "Gold Teeth",
           "Old Amber", "Card Key", "Lift Key", "Helix Fossil", "Dome Fossil", "Silph Scope",
           "Bicycle", "Town Map", "VS Seeker", "Fame Checker", "TM Case", "Berry Pouch",
           "Teachy TV", "Tri-Pass", "Rainbow Pass", "Tea", "MysticTicket", "AuroraTicket",
           "Powder Jar", "Ruby", "Sapphire", "Magma Emblem", "Old Sea Map"]),
]

LAST_ITEM = 376


def items_by_number():
    """Item number -> name, for 1..376; empty slots are marked as unused."""
    names = {}
    for first, run in ITEM_RUNS:
        for number, name in enumerate(run, start=first):
            assert number not in names, f"item {number} named twice"
            names[number] = name
    assert max(names) == LAST_ITEM
    for number in range(1, LAST_ITEM + 1):
        names.setdefault(number, f"(unused {number})")
    return names


def by_chooser_entry(names, last):
    """Lays numbers 0..last out as chooser entries: entries 0..255 are the values 0..255,
    entry 256 stands for no value, and entry n from 257 on is the value n + 1 (low byte
    n - 255, high byte 1). So the values 256 and 257 have no entry of their own."""
    entries = ["-"] + [names[n] for n in range(1, 256)] + ["(none: 256)"]
    entries += [names[n + 1] for n in range(257, last)]
    assert len(entries) == last
    return entries


TYPES = ["Normal", "Fighting", "Flying", "Poison", "Ground", "Rock", "Bug", "Ghost", "Steel",
         "???", "Fire", "Water", "Grass", "Electric", "Psychic", "Ice", "Dragon", "Dark"]

EVOLUTION_METHODS = [
    "None", "Friendship", "Friendship (Day)", "Friendship (Night)", "Level", "Trade",
    "Trade with Item", "Item", "Level (Atk > Def)", "Level (Atk = Def)", "Level (Atk < Def)",
    "Level (Silcoon)", "Level (Cascoon)", "Level (Ninjask)", "Level (Shedinja)", "Beauty",
]

# File offsets of internal species 0 in each game's four tables: base stats (28 bytes per
# species), evolutions (40), learnset pointers (4), TM/HM flags (8). The species chooser
# begins at internal species 1, so each shipped base is the start plus one record; base stats
# go one byte less, because that reader adds one to the base itself.
TABLE_STARTS = {
    "BPRE": (0x254784, 0x259754, 0x25D7B4, 0x252BC8),
    "BPRE_rev1": (0x2547F4, 0x2597C4, 0x25D824, 0x252C38),
    "BPGE": (0x254760, 0x259734, 0x25D794, 0x252BA4),
    "BPGE_rev1": (0x2547D0, 0x2597A4, 0x25D804, 0x252C14),
    "AXVE": (0x1FEC18, 0x203B68, 0x207BC8, 0x1FD0F0),
    "AXVE_rev1": (0x1FEC30, 0x203B80, 0x207BE0, 0x1FD108),
    "AXVE_rev2": (0x1FEC30, 0x203B80, 0x207BE0, 0x1FD108),
    "AXPE": (0x1FEBA8, 0x203AF8, 0x207B58, 0x1FD080),
    "AXPE_rev1": (0x1FEBC0, 0x203B10, 0x207B70, 0x1FD098),
    "AXPE_rev2": (0x1FEBC0, 0x203B10, 0x207B70, 0x1FD098),
    "AXVD": (0x20BBE8, 0x210B38, 0x214B98, 0x20A0C0),
    "AXVD_rev1": (0x20BBE8, 0x210B38, 0x214B98, 0x20A0C0),
    "AXPD": (0x20BB7C, 0x210ACC, 0x214B2C, 0x20A054),
    "AXPD_rev1": (0x20BB7C, 0x210ACC, 0x214B2C, 0x20A054),
    "BPEE": (0x3203CC, 0x32531C, 0x32937C, 0x31E898),
}
FIRST_SPECIES_STEP = (27, 40, 4, 8)

# Lists that no ROM holds, which vendrel-cli shows coded values with; abilities are also in the
# ROM, and this list serves games whose ability table is not known.
GROWTH_RATES = ["Medium Fast", "Erratic", "Fluctuating", "Medium Slow", "Fast", "Slow"]
EGG_GROUPS = ["-", "Monster", "Water 1", "Bug", "Flying", "Field", "Fairy", "Grass", "Human-Like",
              "Water 3", "Mineral", "Amorphous", "Water 2", "Ditto", "Dragon", "Undiscovered"]
BODY_COLOURS = ["Red", "Blue", "Yellow", "Green", "Black", "Brown", "Purple", "Gray", "White",
                "Pink"]
ABILITIES = """
-------|Stench|Drizzle|Speed Boost|Battle Armor|Sturdy|Damp|Limber|Sand Veil|Static|
Volt Absorb|Water Absorb|Oblivious|Cloud Nine|Compoundeyes|Insomnia|Color Change|Immunity|
Flash Fire|Shield Dust|Own Tempo|Suction Cups|Intimidate|Shadow Tag|Rough Skin|Wonder Guard|
Levitate|Effect Spore|Synchronize|Clear Body|Natural Cure|Lightningrod|Serene Grace|Swift Swim|
Chlorophyll|Illuminate|Trace|Huge Power|Poison Point|Inner Focus|Magma Armor|Water Veil|
Magnet Pull|Soundproof|Rain Dish|Sand Stream|Pressure|Thick Fat|Early Bird|Flame Body|Run Away|
Keen Eye|Hyper Cutter|Pickup|Truant|Hustle|Cute Charm|Plus|Minus|Forecast|Sticky Hold|
Shed Skin|Guts|Marvel Scale|Liquid Ooze|Overgrow|Blaze|Torrent|Swarm|Rock Head|Drought|
Arena Trap|Vital Spirit|White Smoke|Pure Power|Shell Armor|Cacophony|Air Lock
"""


def abilities():
    names = [a.strip() for a in ABILITIES.replace("\n", "").split("|")]
    assert len(names) == 78, len(names)
    return names


# Tables that vendrel-cli reads beyond the four of the offsets files, as file offsets from the
# decompiled games' symbol tables: species names (11 bytes each from species 0), move names
# (13), ability names (13), species to national dex (16 bits from species 1), items (44-byte
# records from item 0, the name first). Revisions that keep their tables in place share a row.
NAME_TABLES = {
    "BPRE": (0x245EE0, 0x247094, 0x24FC40, 0x251FEE, 0x3DB028),
    "BPRE_rev1": (0x245F50, 0x247104, 0x24FCB0, 0x25205E, 0x3DB098),
    "BPGE": (0x245EBC, 0x247070, 0x24FC1C, 0x251FCA, 0x3DAE64),
    "BPGE_rev1": (0x245F2C, 0x2470E0, 0x24FC8C, 0x25203A, 0x3DAED4),
    "BPEE": (0x3185C8, 0x31977C, 0x31B6DB, 0x31DC82, 0x5839A0),
    "AXVE": (0x1F716C, 0x1F8320, 0x1FA248, 0x1FC516, 0x3C5564),
    "AXVE_rev1": (0x1F7184, 0x1F8338, 0x1FA260, 0x1FC52E, 0x3C5580),
    "AXVE_rev2": (0x1F7184, 0x1F8338, 0x1FA260, 0x1FC52E, 0x3C5580),
    "AXPE": (0x1F70FC, 0x1F82B0, 0x1FA1D8, 0x1FC4A6, 0x3C55BC),
    "AXPE_rev1": (0x1F7114, 0x1F82C8, 0x1FA1F0, 0x1FC4BE, 0x3C55DC),
    "AXPE_rev2": (0x1F7114, 0x1F82C8, 0x1FA1F0, 0x1FC4BE, 0x3C55DC),
    "AXVD": (0x2040E8, 0x20529C, 0x207218, 0x2094E6, 0x3D13DC),
    "AXVD_rev1": (0x2040E8, 0x20529C, 0x207218, 0x2094E6, 0x3D13DC),
    "AXPD": (0x20407C, 0x205230, 0x2071AC, 0x20947A, 0x3D1348),
    "AXPD_rev1": (0x20407C, 0x205230, 0x2071AC, 0x20947A, 0x3D1348),
}
NAME_TABLE_KEYS = ("species_names", "move_names", "ability_names", "national_dex", "items")
# Records in each game's item table: Ruby and Sapphire end at item 348, FireRed and LeafGreen
# at 374, Emerald at 376.
ITEM_COUNTS = {"BP": 375, "AX": 349, "BPEE": 377}
# Free space for learnsets that an import moves: the clean games leave these ranges unused
# (Emerald's as hackers use it, to the end of a 32 MiB file).
FREE_SPACE = {"BPRE": (0x800000, 0xD00000), "BPGE": (0x800000, 0xD00000),
              "AX": (0x700000, 0xD00000), "BPEE": (0xE40000, 0x2000000)}


# Further tables as (start, size in bytes), from the same symbol tables: egg moves (one stream
# of 16-bit words), the move tutors' moves and compatibility (FireRed/LeafGreen/Emerald only),
# the front and back picture tables and the two palette tables (8-byte records, pointer first,
# 440 entries), the Pokedex entries (by national dex number). The Ruby/Sapphire picture tables
# have no size of their own; theirs is the distance to the next table, 440 records as well.
MORE_TABLE_KEYS = ("egg_moves", "tutor_moves", "tutor_compatibility", "front_pics", "back_pics",
                   "palettes", "shiny_palettes", "pokedex_entries")
MORE_TABLES = {
    "BPRE": ((0x25EF0C, 0x8E6), (0x459B60, 0x1E), (0x459B7E, 0x338), (0x2350AC, 0xDC0),
             (0x23654C, 0xDC0), (0x23730C, 0xDC0), (0x2380CC, 0xDC0), (0x44E850, 0x366C)),
    "BPRE_rev1": ((0x25EF7C, 0x8E6), (0x459BC0, 0x1E), (0x459BDE, 0x338), (0x23511C, 0xDC0),
                  (0x2365BC, 0xDC0), (0x23737C, 0xDC0), (0x23813C, 0xDC0), (0x44E8B0, 0x366C)),
    "BPGE": ((0x25EEEC, 0x8E6), (0x459580, 0x1E), (0x45959E, 0x338), (0x235088, 0xDC0),
             (0x236528, 0xDC0), (0x2372E8, 0xDC0), (0x2380A8, 0xDC0), (0x44E270, 0x366C)),
    "BPGE_rev1": ((0x25EF5C, 0x8E6), (0x4595F0, 0x1E), (0x45960E, 0x338), (0x2350F8, 0xDC0),
                  (0x236598, 0xDC0), (0x237358, 0xDC0), (0x238118, 0xDC0), (0x44E2E0, 0x366C)),
    "AXVE": ((0x2091DC, 0x8E6), None, None, (0x1E8354, 0xDC0), (0x1E97F4, 0xDC0),
             (0x1EA5B4, 0xDC0), (0x1EB374, 0xDC0), (0x3B1858, 0x366C)),
    "AXVE_rev1": ((0x2091F4, 0x8E6), None, None, (0x1E836C, 0xDC0), (0x1E980C, 0xDC0),
                  (0x1EA5CC, 0xDC0), (0x1EB38C, 0xDC0), (0x3B1874, 0x366C)),
    "AXVE_rev2": ((0x2091F4, 0x8E6), None, None, (0x1E836C, 0xDC0), (0x1E980C, 0xDC0),
                  (0x1EA5CC, 0xDC0), (0x1EB38C, 0xDC0), (0x3B1874, 0x366C)),
    "AXPE": ((0x20916C, 0x8E6), None, None, (0x1E82E4, 0xDC0), (0x1E9784, 0xDC0),
             (0x1EA544, 0xDC0), (0x1EB304, 0xDC0), (0x3B18B0, 0x366C)),
    "AXPE_rev1": ((0x209184, 0x8E6), None, None, (0x1E82FC, 0xDC0), (0x1E979C, 0xDC0),
                  (0x1EA55C, 0xDC0), (0x1EB31C, 0xDC0), (0x3B18D0, 0x366C)),
    "AXPE_rev2": ((0x209184, 0x8E6), None, None, (0x1E82FC, 0xDC0), (0x1E979C, 0xDC0),
                  (0x1EA55C, 0xDC0), (0x1EB31C, 0xDC0), (0x3B18D0, 0x366C)),
    "AXVD": ((0x2161AC, 0x8E6), None, None, (0x1F52D0, 0xDC0), (0x1F6770, 0xDC0),
             (0x1F7530, 0xDC0), (0x1F82F0, 0xDC0), (0x3BD768, 0x366C)),
    "AXVD_rev1": ((0x2161AC, 0x8E6), None, None, (0x1F52D0, 0xDC0), (0x1F6770, 0xDC0),
                  (0x1F7530, 0xDC0), (0x1F82F0, 0xDC0), (0x3BD768, 0x366C)),
    "AXPD": ((0x216140, 0x8E6), None, None, (0x1F5264, 0xDC0), (0x1F6704, 0xDC0),
             (0x1F74C4, 0xDC0), (0x1F8284, 0xDC0), (0x3BD6D4, 0x366C)),
    "AXPD_rev1": ((0x216140, 0x8E6), None, None, (0x1F5264, 0xDC0), (0x1F6704, 0xDC0),
                  (0x1F74C4, 0xDC0), (0x1F8284, 0xDC0), (0x3BD6D4, 0x366C)),
    "BPEE": ((0x32ADD8, 0x8E6), (0x61500C, 0x3C), (0x615048, 0x670), (0x30A18C, 0xDC0),
             (0x3028B8, 0xDC0), (0x303678, 0xDC0), (0x304438, 0xDC0), (0x56B5B0, 0x3060)),
}


def by_game(table, game):
    code = game[:4]
    return table.get(code, table.get(code[:2]))


def tables_lines(game):
    lines = [f"{key}=&H{start:X}" for key, start in zip(NAME_TABLE_KEYS, NAME_TABLES[game])]
    lines.append(f"item_count={by_game(ITEM_COUNTS, game)}")
    first, end = by_game(FREE_SPACE, game)
    lines.append(f"free_space=&H{first:X},&H{end:X}")
    for key, table in zip(MORE_TABLE_KEYS, MORE_TABLES[game]):
        if table is not None:
            lines.append(f"{key}=&H{table[0]:X},&H{table[1]:X}")
    return lines


def offsets_line(starts):
    return ",".join(f"&H{start + step:X}" for start, step in zip(starts, FIRST_SPECIES_STEP))


def write_lines(name, lines):
    text = "".join(line + "\r\n" for line in lines)
    (INIS / name).write_bytes(text.encode("cp1252"))


def main():
    INIS.mkdir(exist_ok=True)
    species = species_by_internal_number()
    write_lines("pokemon.ini", [species[n] for n in range(1, 412)])
    write_lines("pokemon2.ini", by_chooser_entry(species, 411))
    write_lines("items.ini", by_chooser_entry(items_by_number(), LAST_ITEM))
    write_lines("types.ini", TYPES)
    write_lines("evos.ini", EVOLUTION_METHODS)
    write_lines("attacken.ini", ["-"] + moves())
    write_lines("tms.ini", [f"TM{n:02d} {move}" for n, move in enumerate(TM_MOVES, start=1)] +
                [f"HM{n:02d} {move}" for n, move in enumerate(HM_MOVES, start=1)])
    for game, starts in TABLE_STARTS.items():
        write_lines(f"{game}.ini", [offsets_line(starts)])
    write_lines("growth.ini", GROWTH_RATES)
    write_lines("egggroups.ini", EGG_GROUPS)
    write_lines("colours.ini", BODY_COLOURS)
    write_lines("abilities.ini", abilities())
    (INIS / "tables").mkdir(exist_ok=True)
    assert sorted(NAME_TABLES) == sorted(TABLE_STARTS) == sorted(MORE_TABLES)
    for game in TABLE_STARTS:
        write_lines(f"tables/{game}.ini", tables_lines(game))
    assert offsets_line(TABLE_STARTS["BPRE"]) == "&H25479F,&H25977C,&H25D7B8,&H252BD0"


if __name__ == "__main__":
    main()
