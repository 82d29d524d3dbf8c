#!/usr/bin/env python3
"""Writes keylark's bundled course: lessons/course/NN-name.dta and index.tsv.

A lesson that adds keys is built in three parts: drills of the new keys, lines
of real words that use only the keys taught so far, then short sentences. The
drill and word lines are arranged by a random choice seeded with the lesson
number, so every run writes the same files; the words and sentences are
chosen by hand below. Every line is checked against the keys taught so far
and every word of a word line or sentence against the American English word
list (/usr/share/dict/american-english, Debian's wamerican) before anything
is written. The files written are the product: read them through after a
change.

    scripts/make-course.py            # writes lessons/course/
    scripts/make-course.py --check    # only checks, writes nothing
"""

import random
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
COURSE = ROOT / "lessons" / "course"
WORD_LIST = Path("/usr/share/dict/american-english")
LONGEST_LINE = 70
LESSON_LINES = 44  # lines a lesson aims at; the test asks for at least 40

# The home key of the finger that types each key, for the reach drills.
HOME = {}
for home, keys in {"a": "qaz1`~", "s": "wsx2", "d": "edc3", "f": "rfvtgb45",
                   "j": "yhnujm67", "k": "ik,8", "l": "ol.9",
                   ";": ";p/0-=[]'\\"}.items():
    for key in keys:
        HOME[key] = home


def pair_drills(first, second):
    """Reach drills for two new keys typed by the fingers of opposite hands."""
    a, b = first, second
    ha, hb = HOME[a], HOME[b]
    if ha == a:  # keys of the home row itself
        return [
            f"{a*3} {b*3} {a*3} {b*3} {a*3} {b*3} {a*3} {b*3}",
            f"{a}{a} {b}{b} {a}{a} {b}{b} {a}{b} {a}{b} {b}{a} {b}{a}",
            f"{a}{b}{a} {b}{a}{b} {a}{b}{a} {b}{a}{b} {a}{a}{b} {b}{b}{a}",
            f"{a} {b} {a} {b} {a}{b} {b}{a} {a}{b}{a}{b} {b}{a}{b}{a}",
        ]
    return [
        f"{ha*3} {a*3} {ha*3} {a*3} {hb*3} {b*3} {hb*3} {b*3}",
        f"{ha}{a}{ha} {ha}{a}{ha} {hb}{b}{hb} {hb}{b}{hb} {a}{ha}{a} {b}{hb}{b}",
        f"{a}{a} {b}{b} {a}{b} {b}{a} {a}{b}{a} {b}{a}{b} {a}{a}{b} {b}{b}{a}",
        f"{ha}{a} {a}{ha} {hb}{b} {b}{hb} {ha}{a}{hb}{b} {b}{hb}{a}{ha}",
    ]


def group_lines(rng, new, pool, count, width=50):
    """Lines of short letter groups, much of each group from the new keys. A
    single new letter is drawn less often, and no letter comes three times
    running unless the lesson has only two or three letters."""
    share = 0.5 if len(new) > 1 else 0.35
    lines = []
    for _ in range(count):
        groups = []
        while True:
            size = rng.randint(2, 5)
            group = "".join(rng.choice(new) if rng.random() < share else rng.choice(pool)
                            for _ in range(size))
            if not any(c in new for c in group):
                continue
            if len(pool) > 3 and re.search(r"(.)\1\1", group):
                continue
            if len(" ".join(groups + [group])) > width:
                break
            groups.append(group)
        lines.append(" ".join(groups))
    return lines


def word_lines(rng, words, count, width=58):
    """Lines of words: first a few of words said three times, then mixed."""
    lines = []
    pool = list(words)
    rng.shuffle(pool)
    repeated = min(3, count // 4)
    at = 0
    for _ in range(repeated):
        parts = []
        while True:
            word = pool[at % len(pool)]
            at += 1
            if len(word) < 2:
                continue
            part = f"{word} {word} {word}"
            if len(" ".join(parts + [part])) > width:
                break
            parts.append(part)
        lines.append(" ".join(parts))
    bag = []
    for _ in range(count - repeated):
        line = []
        while True:
            if not bag:
                bag = list(words)
                rng.shuffle(bag)
            if len(" ".join(line + [bag[-1]])) > width:
                break
            word = bag.pop()
            if word in line:
                continue
            line.append(word)
        lines.append(" ".join(line))
    return lines


LESSONS = []


def lesson(file_name, added, drills=None, words=(), sentences=(), groups=8):
    LESSONS.append(dict(file=file_name, added=added, drills=drills, words=words.split()
                        if isinstance(words, str) else list(words),
                        sentences=list(sentences), groups=groups))


# The home row, two keys at a time: no vowel until a, so the first lessons
# are drills only.
lesson("01-home-row-f-j.dta", "fj", groups=36)
lesson("02-home-row-d-k.dta", "dk", groups=36)
lesson("03-home-row-s-l.dta", "sl", groups=36)
lesson("04-home-row-a-semicolon.dta", "a;", groups=12,
       words="a ad add adds all alas as ask asks dad dads fad fads fall falls flask "
             "flasks lad lads lass sad salad salads alfalfa",
       sentences=[
           "a lad; a lass; a dad; a salad;",
           "dad asks a lad; a lad asks dad;",
           "all lads fall; a flask falls;",
           "dad adds a salad; alas; a sad fad;",
           "ask a lad; ask a lass; ask all dads;",
           "a lass asks; a lad adds; dad falls;",
           "alas; all salads fall; sad dads ask;",
           "a lad asks a lass; dad adds salads;",
           "as a lad falls; as a flask falls;",
           "all lads ask; all dads add; alas;",
           "a flask; a salad; alfalfa salads;",
           "sad lads ask dad; dad asks all lads;",
       ])
lesson("05-home-row-g-h.dta", "gh", groups=10,
       words="had has hash half hall halls shall lash dash sash glad flag flags flash "
             "slash gala galas sag sags lag lags gas ash aha gag glass",
       sentences=[
           "a glad lad had a flag;",
           "dad has half a flask;",
           "a flash; a dash; a slash;",
           "shall a lad ask dad;",
           "all lads had salad; all dads had hash;",
           "a lass has a sash; a lad has a flag;",
           "dad shall add gas; a lass had a glass;",
           "ah; a gala hall; aha; a glad lass;",
           "has dad had half a glass;",
           "a glad lass had a gala; dad had a flask;",
           "shall dad hash a salad;",
           "a lad lags; dad lags; all lads lag;",
           "all flags flash; a sash sags;",
           "half a hall; half a glass; half a flask;",
       ])
lesson("06-home-row.dta", "", groups=10,
       drills=["asdf jkl; asdf jkl; fdsa ;lkj fdsa ;lkj",
               "asdfg hjkl; asdfg hjkl; gfdsa ;lkjh gfdsa ;lkjh",
               "fj dk sl a; gh fj dk sl a; gh",
               "jf kd ls ;a hg jf kd ls ;a hg"],
       words="a ad add all alas as ask dad fad fall flask lad lass sad salad had has hash "
             "half hall shall lash dash sash glad flag flash gala sag lag gas ash glass "
             "salsa gall lags flags falls asks adds",
       sentences=[
           "a glad lass has a salad; dad has salsa;",
           "shall all lads ask dad;",
           "a flask falls; a glass falls; alas;",
           "dad had half a glass; a lass had a flask;",
           "a lad has a flag; a lass has a sash;",
           "all lads dash; all lads lag; all lads ask;",
           "ah; alas; aha; a gala; a hall;",
           "as dad asks; a lad adds; a lass has a flag;",
           "a gala hall has flags; dad has a flask;",
           "shall dad add a dash; shall a lad ask;",
           "hash; salad; salsa; alfalfa; a glass;",
           "a glad dad has a glass flask;",
           "a lass had a dash; a lad had a flash;",
           "all lads had half a salad; alas;",
       ])

# The top row, a finger pair at a time: middle, index, index reach, ring,
# little finger.
lesson("07-top-row-e-i.dta", "ei",
       words="idea ideas side file life like liked lake kid kids desk said sell sells sea "
             "see seed feel feels deal field shield ideal head heal ahead leaf sleek hide "
             "high sigh dish fish legal glide egg eggs keg leg gel age aged sage hedge "
             "edge ledge jade jail skill skid skies shelf self else feed heel kale ease "
             "lease seal deed dial aside alike shake flake fake hike hiked failed sailed "
             "filed asked added fiddle giggle dislike",
       sentences=[
           "she said a kid hid a jade egg;",
           "he liked a fish salad;",
           "a kid fed a seal a fish;",
           "she sells fish; he sells eggs;",
           "he asked if she liked kale;",
           "a leaf fell; a leaf slid aside;",
           "she filed a legal deal;",
           "he hiked high; she hiked ahead;",
           "his dad had a fiddle; his kids giggled;",
           "she feels glad; he feels ill;",
           "a sea lies ahead; a seal hides;",
           "his desk is a shelf; his shelf is a desk;",
           "she said he is ideal; he said she is ideal;",
           "life is like a field; a field is like life;",
           "he sailed as he had a deal; she failed;",
       ])
lesson("08-top-row-r-u.dta", "ru",
       words="red rule ruler sure user usual rug rude fur air hair fair fire hire dare "
             "share large urge sugar rural guide huge rush rushed fuel full skull dull "
             "dusk husk jerk read reader real rear hear fear dear gear ride rider fries "
             "grill grief argue figure lure shark harsh dark hard herd guard shrug usher "
             "surf hurl issue degree agree fresh hug dug jug rug glue due sue fluid "
             "desire arise dried",
       sentences=[
           "she is sure he heard a dull rush;",
           "her dear dad has a red rug;",
           "a large shark hid as a surfer rushed;",
           "a huge fire raged far ahead;",
           "she shared her sugar; he shared his fries;",
           "he had fresh fries as he read;",
           "a guide urged us ahead;",
           "dusk fell hard; a red glare rises;",
           "his hair is fair; her fur is dark;",
           "a rider shrugged as he fell;",
           "he is a real reader; she is a real rider;",
           "she likes a hard ride as dusk falls;",
           "rules are rules; ask if he agrees;",
           "he dug a hedge; she hugged a kid;",
           "a jug is full; a rug is dull;",
           "he fears sharks; she fears fire;",
       ])
lesson("09-top-row-t-y.dta", "ty",
       words="the they that this try yet yes stay day days say tidy tray yard year eye "
             "easy dusty tasty style trade their there three truly study sturdy "
             "thirty eighty tight light right sight fight heat great either first after "
             "father stray sky shy fly dry fry sly yield yeast fifty letter little "
             "guitar yesterday thirsty tired tree street east sister",
       sentences=[
           "they said it is a great day;",
           "try it; it is easy; just try it;",
           "the kids had tea at three;",
           "the sky is dark; it is late; stay here;",
           "the street is dusty; the air is dry;",
           "her sister is thirsty; she is tired;",
           "they sat at the edge; the lake is still;",
           "this tray is light; that tree is tall;",
           "the guitar is hers; the fiddle is his;",
           "read the letters just as they are;",
           "the first day is the hardest;",
           "their father is a trader; he is fair;",
           "stay right here; the yard is safe;",
           "she tried it; he tried it; they liked it;",
           "it is fifty degrees at dusk;",
           "the eye sees the light first;",
           "they study late; they rest at daylight;",
       ])
lesson("10-top-row-w-o.dta", "wo",
       words="word world work would how who what two to too do go so of for or our out "
             "slow low show follow yellow water wood woods owl owe row wore sword "
             "worth whole white wide wire wise write flower tower towel shower soft tool "
             "food good road roof door floor story total today hotel other those whose "
             "forty youth goose loose allow",
       sentences=[
           "the owl sat high; the sky was dark;",
           "we would go out for a walk;",
           "how would you do it; show us how;",
           "the water was still; the air was soft;",
           "who wrote this story; who read it;",
           "two towels are at the door;",
           "the road goes west to the hotel;",
           "she wore her yellow shawl;",
           "a slow old dog followed us to the road;",
           "the roof leaks; the floor is wet;",
           "what would the world look like;",
           "we ate good food at the hotel;",
           "our work is worth it; do it well;",
           "a soft white towel lay at the door;",
           "the whole world is wide; go see it;",
           "those wise old owls; those slow geese;",
           "we got two sets of tools today;",
       ])
lesson("11-top-row-q-p.dta", "qp",
       words="quiet quite quit quest equal quote quake queue squad square require equip "
             "paper people put pet pie pot pool apple happy help stop top trip ship shop "
             "keep deep sleep spot sport report profit pupil purple pepper proper opera "
             "paddle puppy upset update ripe pride spirit pillow quarter quality liquid",
       sentences=[
           "the pupils sat quietly at their desks;",
           "please keep quiet; the puppy is asleep;",
           "we put the paper at the top of the pile;",
           "she quit her post; she is happy;",
           "a quiet trip to the shops;",
           "the apple pie is quite good;",
           "the square pool is deep;",
           "people still queue for the opera;",
           "he adds pepper to the soup;",
           "a purple pillow sat at the top of the stairs;",
           "the report is due today; update it;",
           "stop at the top of the hill;",
           "help the puppy up the steps;",
           "keep your spirits up; it will pass;",
           "the quiet squad played pool; they lost;",
           "it is a proper sport; it requires skill;",
       ])

# The bottom row: index, index reach, middle, ring, little finger.
lesson("12-bottom-row-v-m.dta", "vm",
       words="move more most make made time home some same game team dream mild "
             "milk mail map mat meet mom very over ever every give live love have five "
             "drive river visit value valley vote movie improve arrive travel solve "
             "velvet vivid motive marvel memory summer hammer moral mirror small smile "
             "storm warm farm form film email massive",
       sentences=[
           "we have to move the heavy mirror;",
           "my mom made us a warm meal;",
           "they drove to the valley at five;",
           "the movie was very good; we loved it;",
           "summer storms move over the hills;",
           "give me time to solve it;",
           "every team would love to visit;",
           "he made a small model of the farm;",
           "the river is mild today; the air is warm;",
           "some people move far away;",
           "the film moved us all;",
           "save the mail for later;",
           "the whole team voted for me;",
           "it is time to go home; it is late;",
           "a vivid dream of a purple velvet sky;",
           "we walked home over the hills;",
       ])
lesson("13-bottom-row-b-n.dta", "bn",
       words="and in on no not one been between begin being bring brown bank band bend "
             "bind blind blend bean born number nine noon name night never under often "
             "bottle bubble bridge neighbor baby bird about above both rain train plant "
             "garden window winter spring better table ribbon banana",
       sentences=[
           "the brown bird sang in the garden;",
           "our neighbor has a new baby;",
           "the train left at noon and arrived at nine;",
           "bring the bottle of water to the table;",
           "it rained all night and into the morning;",
           "the band began to play under the bridge;",
           "one by one they went in;",
           "never leave a job half done;",
           "she bent down to tie her boots;",
           "both banks of the river were green;",
           "a number of people stood in line;",
           "the window was open; the wind blew in;",
           "we planted beans in the spring;",
           "nobody knew the name of the brown dog;",
           "better late than never; begin now;",
           "a bubble floated above the bath;",
       ])
lesson("14-bottom-row-c-comma.dta", "c,",
       words="can cat car city cold clock click come could cook cover center color circle "
             "cabin candle catch check chair choice chicken coffee dance decide face fact "
             "music office place price quick since voice space picnic",
       sentences=[
           "the cat sat on the chair, calm and quiet;",
           "we can cook chicken, rice and corn;",
           "the city center is quiet at night;",
           "could you check the clock, please;",
           "a candle lit the cabin, warm and bright;",
           "her coffee was cold, so she made more;",
           "the music was quick, and we danced;",
           "choose a color, any color you like;",
           "since the shop was closed, we went home;",
           "pick a place in the circle, and sit;",
           "the office is across the street;",
           "she caught the ball, then ran back;",
           "cool, clear water came down the creek;",
           "the price of corn climbed once again;",
           "we had a picnic in the park, near the creek;",
       ])
lesson("15-bottom-row-x-period.dta", "x.",
       words="six box fox mix fix wax tax next text exit extra exam expect explain "
             "example excite relax index complex oxygen taxi maximum fax flex excel exact "
             "exercise expert export luxury sixty toxic",
       sentences=[
           "the fox jumped over the box.",
           "mix the flour and the eggs.",
           "six taxis waited by the exit.",
           "relax, take a deep breath, and begin.",
           "the next exam is on the sixth.",
           "we can fix the old radio.",
           "the text explains each example.",
           "the box was extra heavy.",
           "expect a test next week.",
           "the wax melted in the sun.",
           "exercise every day and relax at night.",
           "the expert explained the complex index.",
           "they paid the tax in six parts.",
           "the exit is next to the stairs.",
           "a quiet room, a warm lamp, a good book.",
       ])
lesson("16-bottom-row-z-slash.dta", "z/",
       words="zoo zero zone zip zebra zigzag size prize lazy crazy dozen freeze breeze "
             "puzzle dizzy amaze organize realize jazz pizza blaze cozy fizz buzz quiz "
             "maze gaze doze and/or either/or yes/no on/off in/out up/down his/her",
       sentences=[
           "the lazy zebra dozed in the zoo.",
           "a cool breeze blew over the frozen lake.",
           "we ordered a dozen pizzas.",
           "she won a prize for her jazz tune.",
           "the puzzle had a zigzag edge.",
           "turn the switch on/off with care.",
           "the bees buzz in the hazel trees.",
           "at zero degrees water begins to freeze.",
           "organize your desk and realize how much time you save.",
           "the quiz has ten yes/no items.",
           "choose either/or, not both.",
           "a cozy cabin sat in the hazy valley.",
           "his dizzy dog chased its tail in a maze of boxes.",
           "the size of the prize amazed us.",
           "press the up/down keys to scroll the page.",
       ])

# All the letters together.
lesson("17-alphabet.dta", "", groups=6,
       drills=["abc def ghi jkl mno pqr stu vwx yz",
               "zyx wvu tsr qpo nml kji hgf edc ba",
               "qwert yuiop asdfg hjkl; zxcvb nm,./",
               "aq sw de fr gt hy ju ki lo p; az sx dc fv gb hn jm k, l. ;/",
               "abcd efgh ijkl mnop qrst uvwx yz",
               "a b c d e f g h i j k l m n o p q r s t u v w x y z"],
       words="quick jazz fox zebra oxygen quiz vex wax juice jigsaw quartz zombie "
             "kayak waltz banjo jewel wizard squeeze exotic lynx quick jackal zephyr "
             "vortex fjord jinx jumbo buzz equinox",
       sentences=[
           "the lazy judge gave six quick brown wolves a map of fields.",
           "my aunt quickly boxed a jigsaw puzzle for the vet.",
           "the jumpy fox was vexed as we quickly hid our zinc globe.",
           "a wizard quickly jinxed the grumpy bovine.",
           "five quaint zebras jog by the wax museum.",
           "the tailor quickly fixed the broken zipper of a velvet gown.",
           "exact quiz answers please the judge of every game.",
           "a brave lynx jumped over the frozen quarry wall.",
           "the kayak zigzagged past the quiet jetty in the fog.",
           "we mixed the juice, packed the jar, and waved goodbye.",
           "quartz, jade, onyx and zircon glow in the velvet box.",
           "a jolly fox and a lazy dog quietly swam by the wharf.",
           "a cozy waltz played as the jovial band packed up.",
           "each key of the keyboard now has a home.",
       ])

# Capitals: the little finger of the other hand holds Shift.
lesson("18-capitals-left-hand.dta", "QWERTASDFGZXCVB", groups=0,
       drills=["Aa Ss Dd Ff Gg Aa Ss Dd Ff Gg",
               "Qq Ww Ee Rr Tt Qq Ww Ee Rr Tt",
               "Zz Xx Cc Vv Bb Zz Xx Cc Vv Bb",
               "Fa Fa Da Da Sa Sa Aa Aa Ga Ga",
               "Ra Ta Ea Wa Qa Ra Ta Ea Wa Qa",
               "Ba Va Ca Xa Za Ba Va Ca Xa Za",
               "Fad Dad Sad Gas Ask Fad Dad Sad Gas Ask",
               "Red Tea Ear Wet Quiz Red Tea Ear Wet Quiz",
               "Bag Van Car Box Zip Bag Van Car Box Zip",
               "Shift with the right hand for a capital of the left hand.",
               "As Be Do Go We Are At Ask Big Come",
               "Wait Tell Send Feel Get Stay Bring Sit Carry Ride"],
       words="Ada Ben Bella Boston Carla Chicago Dave Dallas Denver Eva Greg Fresno Sara "
             "Zara Victor Quebec Rex Ruth Xavier Texas Vermont Georgia Arizona December "
             "February August Friday Tuesday Wednesday Saturday Sunday Elm Street",
       sentences=[
           "Ada and Ben went to Boston.",
           "Carla drove to Dallas on Friday.",
           "Dave, Eva and Greg swam at dawn.",
           "Tuesday and Wednesday are busy days.",
           "Sara visited Fresno in August.",
           "Zara wrote to Victor from Quebec.",
           "The bus to Chicago leaves at seven.",
           "We met at the Elm Street station.",
           "Rex and Bella are the dogs of the Fraser family.",
           "Texas, Vermont, Georgia and Arizona are states.",
           "December and February are cold in Denver.",
           "Start each day with a short walk.",
           "Xavier asked Ruth for a ride.",
           "Send a card to Aunt Beth.",
           "Every capital of the left hand takes the right Shift.",
       ])
lesson("19-capitals-right-hand.dta", "YUIOPHJKLNM", groups=0,
       drills=["Jj Kk Ll Hh Jj Kk Ll Hh",
               "Yy Uu Ii Oo Pp Yy Uu Ii Oo Pp",
               "Nn Mm Nn Mm Nn Mm Nn Mm",
               "Ja Ja Ka Ka La La Ha Ha",
               "Ya Ua Ia Oa Pa Ya Ua Ia Oa Pa",
               "Na Ma Na Ma Na Ma Na Ma",
               "Joy Kit Lot Hat Joy Kit Lot Hat",
               "You Use Ice Oil Pen You Use Ice Oil Pen",
               "Now May Not Man Now May Not Man",
               "Shift with the left hand for a capital of the right hand.",
               "It In If Oh On Of Up Us No My",
               "How Just Keep Look Make Put Yes Open Until Happy"],
       words="Maya Noah Monday June July Ohio Omar Kim Lily Paris Hugo Utah Ivan Maine "
             "Idaho May Nora Paul Jane London March Kyoto Lima Oslo Henry Mia Portland "
             "Lucy Jack Hawaii Oregon November October Montana",
       sentences=[
           "I think Maya and Noah left on Monday.",
           "June and July are warm in Ohio.",
           "Omar, Kim and Lily met in Paris.",
           "Hugo lives in Utah; Ivan lives in Maine.",
           "I like to hike in Idaho in May.",
           "Nora plays the piano on Sunday nights.",
           "Paul and Jane moved to London in March.",
           "Kyoto, Lima, Oslo and Nairobi are cities.",
           "Henry and Mia took the train to Portland.",
           "On Monday, Lucy and Jack fly to Hawaii.",
           "Mount Hood is in Oregon.",
           "November and October bring the first frost in Montana.",
           "Oh, I nearly forgot my keys.",
           "Your notes are on the kitchen table.",
           "Every capital of the right hand takes the left Shift.",
       ])

lesson("20-punctuation.dta", "'\"?!:-", groups=0,
       drills=[";'; ;'; ;'; l;' l;' ;'; ;'; l;' l;'",
               ";\"; ;\"; ;\"; l;\" l;\" ;\"; ;\";",
               ";?; ;?; ;?; l;? l;? ;?; ;?; l;? l;?",
               "a!a a!a a!a s!s s!s a!a a!a s!s",
               ";:; ;:; ;:; l;: l;: ;:; ;:; l;: l;:",
               ";-; ;-; ;-; p-p p-p ;-; ;-; p-p p-p",
               "it's it's don't don't can't can't we're we're",
               "yes? yes! no? no! so: so- 'yes' \"no\"",
               "isn't won't I'm you're they'll she'd we've let's",
               "well-known up-to-date two-way half-time x-ray",
               "Why? How? When? Where? Who? What? Which?",
               "Stop! Go! Wait! Look! Listen! Now! Run!"],
       words="it's don't can't won't isn't aren't wasn't didn't we're they're you're I'm I'll "
             "we'll she'd he's let's who's what's that's here's there's well-known "
             "up-to-date two-way first-rate half-time part-time x-ray self-made so-so "
             "yes? no! why? how? now! stop! go! wait: note: see: \"yes\" \"no\" 'maybe'",
       sentences=[
           "Don't rush; it's a marathon, not a sprint.",
           "\"Where are you going?\" she asked.",
           "What a day! We won the game.",
           "Bring three things: a map, a coat and water.",
           "It's a well-known, long-standing rule.",
           "\"Stop!\" he shouted. \"The ice is thin.\"",
           "Is it ready? Yes, it is.",
           "Note: the store closes early today.",
           "She said, \"I'll call you later.\"",
           "Who's there? It's only the cat.",
           "A two-way street runs past the old mill.",
           "Let's go! We're late again.",
           "The sign read: \"Keep off the grass.\"",
           "Can't you hear the rain? Isn't it lovely?",
           "We'd like a table for two, please.",
           "\"Well,\" said Tom, \"that's that.\"",
           "The bakery opens at nine - no, at ten.",
           "Isn't it odd? The clock's hands never stop.",
           "Three things matter here: rhythm, calm and care.",
           "\"Keep your eyes on the screen,\" the teacher said.",
           "Ready? Set? Go!",
           "She's a first-rate cook, isn't she?",
           "Here's the plan: type slowly, then speed up.",
           "Who wrote \"The Road Not Taken\"? Robert Frost did.",
           "Wow! That's a long way to walk.",
           "The well-worn path led up to a half-open gate.",
           "Have you seen my keys? I can't find them.",
           "It's late; let's go home before the rain starts.",
       ])

# The digits, each reached from its home key.
lesson("21-digits-left-hand.dta", "12345", groups=0,
       drills=["aqa a1a aqa a1a sws s2s sws s2s ded d3d ded d3d",
               "frf f4f frf f4f ftf f5f ftf f5f",
               "a1a s2s d3d f4f f5f a1a s2s d3d f4f f5f",
               "11 22 33 44 55 11 22 33 44 55",
               "1 2 3 4 5 5 4 3 2 1 1 2 3 4 5 5 4 3 2 1",
               "12 23 34 45 51 12 23 34 45 51",
               "123 234 345 451 512 123 234 345 451 512",
               "15 24 33 42 51 15 24 33 42 51",
               "111 222 333 444 555 111 222 333 444 555",
               "a1 s2 d3 f4 f5 a1 s2 d3 f4 f5",
               "1a 2s 3d 4f 5f 1a 2s 3d 4f 5f",
               "5 45 345 2345 12345 1234 123 12 1"],
       words="12 21 13 31 14 41 15 51 23 32 24 42 25 52 34 43 35 53 45 54 123 321 135 531 "
             "245 542 1234 4321 2345 5432 1,234 12:34 3:15 4:45 5:25 11 22 33 44 55 "
             "152 413 2:15 3:45 1:25 1,345 5,432",
       sentences=[
           "1 cat, 2 dogs, 3 birds, 4 fish and 5 frogs.",
           "We need 2 eggs, 3 cups of flour and 1 cup of milk.",
           "Room 314 is on the 3rd floor.",
           "She ran 5 miles in 43 minutes.",
           "Add 12 and 23 to get 35.",
           "The bus comes every 15 minutes.",
           "Page 231 has a map of the coast.",
           "There were 24 pupils in class 5B.",
           "The old bridge was built in 1524.",
           "A box of 144 pencils costs 3 dollars.",
           "Call me at 4:15 or at 5:45.",
           "The score was 3 to 2 after 45 minutes.",
           "Our flight is 512, from gate 14.",
           "Take 5 steps, then 4, then 3, then 2, then 1.",
           "The town was founded on May 25, 1543.",
           "Chapter 1 has 5 parts; part 3 is the longest.",
           "Shelf 3 holds 15 books and 24 maps.",
           "She read 245 pages in 2 days.",
           "Bus 41 stops at 5th and Elm.",
           "It costs 25 cents; 4 of them make a dollar.",
           "The 3 of us met at 2:35 on the 1st.",
           "We planted 54 trees and 123 bushes.",
           "Our team won 3 games, lost 2 and tied 1.",
           "The 4th of July falls on a Friday this year.",
           "Gate 5, row 21, seat 34.",
           "Take 1 pill at 3, then 1 more at 5.",
           "The hike was 14 miles with 5 stops.",
       ])
lesson("22-digits-right-hand.dta", "67890", groups=0,
       drills=["jyj j6j jyj j6j juj j7j juj j7j",
               "kik k8k kik k8k lol l9l lol l9l ;p; ;0; ;p; ;0;",
               "j6j j7j k8k l9l ;0; j6j j7j k8k l9l ;0;",
               "66 77 88 99 00 66 77 88 99 00",
               "6 7 8 9 0 0 9 8 7 6 6 7 8 9 0 0 9 8 7 6",
               "67 78 89 90 06 67 78 89 90 06",
               "678 789 890 906 067 678 789 890 906 067",
               "16 27 38 49 50 16 27 38 49 50",
               "10 20 30 40 50 60 70 80 90 100",
               "j6 j7 k8 l9 ;0 j6 j7 k8 l9 ;0",
               "6j 7j 8k 9l 0; 6j 7j 8k 9l 0;",
               "1234567890 0987654321 1357924680"],
       words="60 70 80 90 100 67 76 68 86 69 96 78 87 79 97 89 98 106 607 809 1960 "
             "1970 1980 1990 2000 2010 8:30 9:45 6:00 7:15 10:50 66 77 88 99 606 "
             "707 808 909 6,789 9,876 0.6 0.75 1,090 2,468 1,357",
       sentences=[
           "The first moon landing was in 1969.",
           "The shop opens at 9:00 and shuts at 6:30.",
           "There are 60 minutes in an hour and 24 hours in a day.",
           "Flight 706 leaves from gate 18 at 10:45.",
           "A year has 365 days, or 366 in a leap year.",
           "The recipe needs 250 grams of flour and 3 eggs.",
           "Turn to page 87 and read lines 6 to 19.",
           "The hall seats 1,800 people on 2 floors.",
           "Water boils at 212 degrees and freezes at 32.",
           "We drove 480 miles in 8 hours.",
           "Our zip code is 60614.",
           "She was born on May 27, 1986.",
           "9 out of 10 people agreed.",
           "The train left at 7:08 and arrived at 9:56.",
           "A mile is about 1,609 meters.",
           "In 2008 the town had 9,870 people; now it has 10,460.",
           "There are 206 bones in the human body.",
           "The bridge is 4,200 feet long and 90 feet wide.",
           "Add 67 and 89 to get 156.",
           "Room 908 is at the end of the hall on floor 9.",
           "The race starts at 8:00; be there by 7:30.",
           "We counted 70 geese, 16 swans and 8 herons.",
           "The library has 86,000 books and 400 maps.",
           "A week has 7 days; 52 weeks make a year.",
           "The 1960s and 1970s brought many changes.",
           "Set the oven to 350 and bake for 40 minutes.",
           "The parcel weighs 9 pounds and 6 ounces.",
       ])

# The common symbols: the shifted digits, then the keys beside the right
# little finger.
lesson("23-symbols-number-row.dta", "@#$%^&*()", groups=0,
       drills=["s2s s@s s2s s@s d3d d#d d3d d#d",
               "f4f f$f f4f f$f f5f f%f f5f f%f",
               "j6j j^j j6j j^j j7j j&j j7j j&j",
               "k8k k*k k8k k*k l9l l(l l9l l(l ;0; ;); ;0; ;);",
               "@ # $ % ^ & * ( ) @ # $ % ^ & * ( )",
               "@@ ## $$ %% ^^ && ** (( )) @@ ## $$ %% ^^ && ** (( ))",
               "$1 $5 $10 $25 $50 $100 $1 $5 $10 $25",
               "5% 10% 25% 50% 75% 100% 5% 10% 25%",
               "#1 #2 #3 #10 #20 #1 #2 #3 #10 #20",
               "(a) (b) (c) (1) (2) (3) (x) (y) (z)",
               "A & B, C & D, salt & pepper, rock & roll",
               "2*3 4*5 6*7 2^2 2^3 3^2 10^2 2^10",
               "me@example.com you@example.org us@example.net"],
       words="$10 $25 $99 $1.50 $3.75 20% 50% 99% 12% #1 #12 #40 #7 A&B R&D Q&A "
             "(a) (b) (c) (1) (2) (3) 2^4 3^2 10^3 4*5 6*7 (x) ** *** && $$ %% "
             "(yes) (no) (okay) ($5) (10%) #tag #one",
       sentences=[
           "Send your notes to anna@example.com by Friday.",
           "The ticket costs $45, or $40 if you book early.",
           "Prices fell 15% in May and rose 8% in June.",
           "Smith & Sons have sold shoes since 1922.",
           "Press # to hear the menu again.",
           "2^10 is 1024, and 2^8 is 256.",
           "Mark each new word with a * so you can find it later.",
           "The meeting (if it goes ahead) starts at 3:00.",
           "Tickets: $12 for adults & $6 for children (under 12).",
           "Use the tag #garden for the photos.",
           "A 20% tip on $35 is $7.",
           "Email bob@example.org (not bob@example.net).",
           "Order #4512 ships on Monday (or Tuesday at the latest).",
           "The loan costs 6% a year, about $30 a month.",
           "Rock & roll, rhythm & blues, salt & pepper.",
           "3 * 4 is 12, and 2 * 5 is 10.",
           "Her score went up 40% (from 50 to 70).",
           "Write to help@example.com with your order # and name.",
           "*Note:* the shop is shut on Sunday.",
           "Jones & Co. paid $1,250 for 25 chairs ($50 each).",
           "Only 5% of the seats (12 of 240) were empty.",
           "The $ sign comes first: $9.99, not 9.99$.",
           "Call (555) 123-4567 and ask for room #3.",
           "We split the bill 50/50: $18 each.",
           "Add a * after each name that needs a call.",
           "Up 2% today, down 3% (about $90) since May.",
           "The code word is stars & stripes (all small letters).",
       ])
lesson("24-symbols-brackets.dta", "[]{}<>", groups=0,
       drills=[";p[ ;p[ ;[; ;[; ;p] ;p] ;]; ;];",
               ";{; ;{; ;}; ;}; {} {} [] [] {} []",
               "k,< k,< l.> l.> k<k l>l k<k l>l <> <>",
               "[a] [b] {c} {d} <e> <f> [1] {2} <3>",
               "[] {} <> [] {} <> [[ ]] {{ }} << >>",
               "[1] [2] [3] {a} {b} {c} <x> <y> <z>",
               "[yes] [no] {one} {two} <left> <right>",
               "5 > 3, 2 < 4, 9 > 8, 1 < 6, 7 > 0"],
       words="[a] [b] {x} {y} <p> <b> [1] {2} <3> [] {} <> [okay] {id} <em> [yes] [no] "
             "{one} {two} <i> [draft] {later} <note> [1,2] {3,4} <5> [x] {y} <z> [12] {34} "
             "<56> [top] {end} 3<4 5>2 [red] {blue} <hr>",
       sentences=[
           "The list [1, 2, 3] has 3 items.",
           "A set {a, b, c} has no order.",
           "If x < 5, add 1 to x.",
           "Press <Enter> to end the line.",
           "Tags like [draft], {later} and <note> keep notes in order.",
           "Keep {braces} in pairs, and [brackets] too.",
           "Use <b> and </b> for bold text on a web page.",
           "Is {x} the same as [x]? Not always.",
           "Put the date in [brackets] at the top of the page.",
           "The tag <p> starts a new paragraph.",
           "Write {name} where the name should go.",
           "The array [4, 8, 15] holds three numbers.",
           "If 7 > 5, the answer is yes.",
           "Is 3 < 4? Yes, it is.",
           "Notes in [square brackets] are mine.",
           "A pair of <angle brackets> holds the tag.",
           "The box [ ] is empty; the box [x] is checked.",
           "Scores: [12, 9, 7] (best first).",
       ])
lesson("25-symbols-more.dta", "=+_\\|`~", groups=0,
       drills=[";=; ;=; ;+; ;+; == ++ =+ +=",
               ";-; ;_; ;-; ;_; __ -- _- -_",
               ";\\; ;\\; ;|; ;|; \\\\ || \\| |\\",
               "a`a a`a a~a a~a `` ~~ `~ ~`",
               "a=b c+d e_f g\\h i|j `k` ~l",
               "x = 1 y = 2 z = x + y",
               "1 < 2, 3 > 2, 5 >= 4, 4 <= 5, 6 <> 7",
               "my_file your_file the_end a_b_c",
               "~/notes ~/mail ~/work ~/music"],
       words="a=b x+y a_b c_d a|b c\\d `x` ~x x=1 y=2 i+1 n-1 == += <= >= || `ls` ~/ a+b=c "
             "x>y y<z a|b|c a_1 b_2 [a]=1 {x}+1 2+2=4 a\\b ~~ `man` x_y 1+1 n=0 p|q",
       sentences=[
           "2 + 2 = 4, and 10 > 9 > 8.",
           "Save the file as my_notes.txt.",
           "On Windows the path is C:\\Users\\Ann\\Documents.",
           "In a shell, ~/notes is the notes folder in your home.",
           "Pipe one command into another with |, as in ls | sort.",
           "Put code in `back ticks` when you write notes.",
           "The total = price + tax.",
           "Set temp_max = 30 and temp_min = 12.",
           "Type a + b = c, then a - b = d.",
           "The backslash \\ leans left; the slash / leans right.",
           "Use ~ for home and | for a pipe.",
           "3 + 4 = 7, and 7 > 3 + 3.",
           "The user_name field is empty; fill in [name].",
           "Run `make test` and wait for the summary.",
           "A|B|C is a row of three cells.",
           "Price + 10% = new price; old price < new price.",
           "An arrow looks like -> or <- or <=>.",
           "Type ~~ to cross a word out, in some notes.",
           "The score was home = 3, away = 2.",
       ])

lesson("26-prose.dta", "", groups=0,
       drills=["asdf jkl; qwer uiop zxcv m,./",
               "Warm up: loose hands, quiet wrists, eyes on the screen."],
       words="",
       sentences=[
           "Sit tall, let your shoulders drop, and rest your fingers on the keys.",
           "Keep your eyes on the screen; your hands know the way by now.",
           "Type at a pace you can hold, and let speed come in its own time.",
           "A wrong key is no disaster. Notice it, and type the next one well.",
           "Ten minutes a day will do more for you than an hour on Sunday.",
           "The morning fog lifted slowly from the river.",
           "A heron stood in the shallows, still as a post.",
           "Across the water, a fisherman checked his lines.",
           "By noon the sun was warm, and the fields smelled of cut grass.",
           "Children rode their bikes along the gravel path to the mill.",
           "The old mill has not ground flour for fifty years.",
           "Now it is a small museum, open on weekends from May to October.",
           "Inside, a wooden wheel turns whenever the water runs high.",
           "Visitors can see how grain became bread long ago.",
           "At the corner store, Mrs. Alvarez sells apples and fresh bread.",
           "She knows every customer by name and every dog by its bark.",
           "On rainy days the store smells of coffee and wet umbrellas.",
           "The library down the street opens at ten and closes at six.",
           "Its reading room is quiet, with tall windows and long oak tables.",
           "A sign by the door asks visitors to silence their phones.",
           "Last winter the town had its heaviest snow in thirty years.",
           "Schools closed, and neighbors helped each other dig out cars.",
           "Someone built a snowman wearing a traffic cone as a hat.",
           "By spring the snow had melted, and the creek ran fast and cold.",
           "Learning to type is like learning to ride a bicycle.",
           "At first every movement takes thought, and mistakes are common.",
           "Then, one day, your fingers find the keys without your help.",
           "The trick is to practice the right way from the very start.",
           "Use every finger for its own keys, even when it feels slow.",
           "Trust the home row: each finger knows where it belongs.",
           "When you make an error, slow down a little rather than stop.",
           "An even beat, like a slow drum, carries you further than a sprint.",
           "Take a break every twenty minutes; stretch and rest your eyes.",
           "Good posture saves your back, your neck and your wrists.",
           "Set the chair so your elbows bend at a comfortable angle.",
           "The screen should sit at eye level, an arm's length away.",
           "Over time, accuracy turns into speed almost by itself.",
           "Thousands of small, correct movements build a lasting habit.",
           "Soon you will type your thoughts as fast as you can form them.",
           "Keep going, one line at a time, and enjoy the quiet progress.",
           "The bus leaves at 7:45; the fare is $2.50 (exact change, please).",
           "On May 3, about 120 runners set off on the 10-mile race.",
           "Our team's score rose 15% this year, from 80 to 92 points.",
           "\"Can we stop for lunch?\" Sam asked. \"Not yet,\" said Kim.",
           "Well done! The lesson starts again; press ESC when you wish to stop.",
       ])


FAULTS = []


def check_line(line, taught, where):
    if len(line) > LONGEST_LINE:
        FAULTS.append(f"{where}: {len(line)} characters, more than {LONGEST_LINE}: {line}")
    untaught = sorted(set(line) - set(taught))
    if untaught:
        FAULTS.append(f"{where}: not taught yet {''.join(untaught)!r}: {line}")


def load_words():
    words = set(WORD_LIST.read_text(encoding="utf-8", errors="replace").split("\n"))
    return words


def spelled(token, words):
    return token in words or token.lower() in words


# Key names the lessons use that no dictionary holds.
KEY_NAMES = {"ESC"}


def check_words(line, words, where):
    """Every word of the line is spelled as the word list has it. Addresses,
    file names and paths are not words, and neither are the letters fixed to
    a number (3rd, 5B)."""
    for chunk in line.split():
        if re.search(r"[@_\\/~]|\w\.\w", chunk):
            continue
        for token in re.findall(r"(?<![0-9])[A-Za-z]+(?:'[A-Za-z]+)*", chunk):
            if len(token) > 1 and token not in KEY_NAMES and not spelled(token, words):
                FAULTS.append(f"{where}: {token!r} is not in {WORD_LIST}: {line}")


def build():
    words = load_words()
    taught = " "
    written = {}
    for number, spec in enumerate(LESSONS, start=1):
        rng = random.Random(number)
        taught += spec["added"]
        # Letter groups drill the new letters among the old ones; the new
        # punctuation keys have their own drills and sentences.
        letters = "".join(c for c in taught if c.islower())
        new = "".join(c for c in spec["added"] if c.islower()) or letters
        lines = []
        if spec["drills"] is not None:
            lines += spec["drills"]
        else:
            lines += pair_drills(spec["added"][0], spec["added"][1])
        if spec["groups"]:
            lines += group_lines(rng, new, letters, spec["groups"])
        checked_from = len(lines)
        if spec["words"]:
            count = max(8, LESSON_LINES - len(lines) - len(spec["sentences"]))
            lines += word_lines(rng, spec["words"], count)
        lines += spec["sentences"]
        for i, line in enumerate(lines):
            where = f"{spec['file']} line {i + 1}"
            check_line(line, taught, where)
            if i >= checked_from:
                check_words(line, words, where)
        written[spec["file"]] = lines
    if FAULTS:
        sys.exit("\n".join(FAULTS))
    return written


def main():
    written = build()
    if "--check" in sys.argv[1:]:
        return
    COURSE.mkdir(parents=True, exist_ok=True)
    for name, lines in written.items():
        (COURSE / name).write_bytes("".join(line + "\r\n" for line in lines).encode("ascii"))
    index = ["# The bundled course in teaching order: the lesson file, a tab, and the",
             "# characters the lesson adds to those taught before it. The space is",
             "# allowed in every lesson and never listed. Written by scripts/make-course.py.",
             ""]
    index += [f"{spec['file']}\t{spec['added']}" for spec in LESSONS]
    (COURSE / "index.tsv").write_text("\n".join(index) + "\n", encoding="ascii")
    for name, lines in written.items():
        print(f"{name}: {len(lines)} lines")


if __name__ == "__main__":
    main()
