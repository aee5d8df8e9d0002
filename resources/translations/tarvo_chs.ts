<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AccountInfoDialog</name>
    <message>
        <source>Account info</source>
        <translation>账户信息</translation>
    </message>
    <message>
        <source>avatar</source>
        <translation>头像</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>model space:</source>
        <translation>模型空间：</translation>
    </message>
    <message>
        <source>coin number:</source>
        <translation>金币数量</translation>
    </message>
    <message>
        <source>:      </source>
        <translation>：      </translation>
    </message>
</context>
<context>
    <name>BasicOperationWidget</name>
    <message>
        <source>move</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>rotate</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <source>size</source>
        <translation>尺寸</translation>
    </message>
    <message>
        <source>angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>center</source>
        <translation>中心</translation>
    </message>
    <message>
        <source>ratio</source>
        <translation>比例</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ColorDialog</name>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>user defined</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>add user defined</source>
        <translation>添加到自定义颜色</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>r</source>
        <translation>红</translation>
    </message>
    <message>
        <source>g</source>
        <translation>绿</translation>
    </message>
    <message>
        <source>b</source>
        <translation>蓝</translation>
    </message>
    <message>
        <source>H</source>
        <translation>色调</translation>
    </message>
    <message>
        <source>S</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <source>V</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>基本</translation>
    </message>
    <message>
        <source>more color set</source>
        <translation>更多颜色设置</translation>
    </message>
    <message>
        <source>Design</source>
        <translation>设计</translation>
    </message>
    <message>
        <source>scale back</source>
        <translation>收起</translation>
    </message>
</context>
<context>
    <name>Config</name>
    <message>
        <source>Quality</source>
        <translation>质量</translation>
    </message>
    <message>
        <source>Layer height (mm)</source>
        <translation>层高 (mm)</translation>
    </message>
    <message>
        <source>Height of each printed layer. Thinner layers give smoother surfaces and take longer to print; thicker layers print faster with visible steps. Keep it well below the nozzle size.</source>
        <translation>每一打印层的高度。层越薄表面越光滑，打印时间越长；层越厚打印越快，但会看到台阶。请让它明显小于喷嘴直径。</translation>
    </message>
    <message>
        <source>Shell thickness (mm)</source>
        <translation>外壳厚度 (mm)</translation>
    </message>
    <message>
        <source>Horizontal thickness of the outer walls. Together with the nozzle size it decides how many wall lines are printed and how wide each of them is.</source>
        <translation>外壁的水平厚度。它和喷嘴直径一起决定打印几圈外壁以及每圈的宽度。</translation>
    </message>
    <message>
        <source>Enable retraction</source>
        <translation>启用回抽</translation>
    </message>
    <message>
        <source>Pull the filament back before the nozzle travels across an area that is not printed, so that it does not leave strings. The retraction distances are set in the advanced settings.</source>
        <translation>喷嘴空驶经过不打印的区域前把耗材往回抽，以免拉丝。回抽距离在高级设置中设定。</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Bottom/Top thickness (mm)</source>
        <translation>底部/顶部厚度 (mm)</translation>
    </message>
    <message>
        <source>Thickness of the solid skin at the bottom and the top of the print. The number of solid layers follows from this value and the layer height, so a multiple of the layer height works best.</source>
        <translation>打印件底部和顶部实心表皮的厚度。实心层数由此值和层高得出，因此最好取层高的整数倍。</translation>
    </message>
    <message>
        <source>Fill Density (%)</source>
        <translation>填充密度 (%)</translation>
    </message>
    <message>
        <source>How much of the inside of the print is filled. 0% leaves it hollow, 100% makes it solid; around 20% is enough for most parts.
The outer walls are not affected.</source>
        <translation>打印件内部填充的多少。0% 为空心，100% 为实心；大多数零件 20% 左右就够了。
外壁不受影响。</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>机器</translation>
    </message>
    <message>
        <source>Density (kg/m3)</source>
        <translation>密度 (kg/m3)</translation>
    </message>
    <message>
        <source>Mass of one cubic metre of the filament material, about 1240 for PLA and 1040 for ABS. It is only used to estimate the weight of filament a print needs.</source>
        <translation>每立方米耗材的质量，PLA 约为 1240，ABS 约为 1040。仅用于估算打印所需耗材的重量。</translation>
    </message>
    <message>
        <source>Nozzle size (mm)</source>
        <translation>喷嘴直径 (mm)</translation>
    </message>
    <message>
        <source>Diameter of the nozzle opening. The width of the printed lines and the number of wall lines are derived from it, so it should match the nozzle that is mounted.</source>
        <translation>喷嘴出口的直径。打印线宽和外壁圈数都由它推算，因此应与实际安装的喷嘴一致。</translation>
    </message>
    <message>
        <source>Speed and Temperature</source>
        <translation>速度与温度</translation>
    </message>
    <message>
        <source>Print speed (mm/s)</source>
        <translation>打印速度 (mm/s)</translation>
    </message>
    <message>
        <source>Speed of the nozzle while it extrudes. Lower speeds give cleaner results; how fast a printer can go depends on the machine and the material.</source>
        <translation>喷嘴挤出时的移动速度。速度越低效果越干净；打印机能达到多快取决于机器和材料。</translation>
    </message>
    <message>
        <source>Printing temperature (C)</source>
        <translation>打印温度 (C)</translation>
    </message>
    <message>
        <source>Temperature used for printing. Set at 0 to pre-heat yourself.
For PLA a value of 210C is usually used.
For ABS a value of 230C or higher is required.</source>
        <translation>打印时使用的温度。设为 0 则由您自行预热。
PLA 通常使用 210C。
ABS 需要 230C 或更高。</translation>
    </message>
    <message>
        <source>Bed temperature (C)</source>
        <translation>热床温度 (C)</translation>
    </message>
    <message>
        <source>Temperature used for the heated printer bed. Set at 0 to pre-heat yourself.</source>
        <translation>打印机热床使用的温度。设为 0 则由您自行预热。</translation>
    </message>
    <message>
        <source>Dual extrusion</source>
        <translation>双头挤出</translation>
    </message>
    <message>
        <source>Wipe&amp;prime tower</source>
        <translation>擦拭与预挤出塔</translation>
    </message>
    <message>
        <source>Print a small tower beside the model on which a nozzle is cleaned and primed each time the printer changes nozzles, so the second material starts flowing cleanly.</source>
        <translation>在模型旁打印一座小塔，每次切换喷嘴时在塔上清洁并预挤出喷嘴，使第二种材料干净地开始出料。</translation>
    </message>
    <message>
        <source>Wipe&amp;prime tower volume per layer (mm3)</source>
        <translation>擦拭塔每层体积 (mm3)</translation>
    </message>
    <message>
        <source>Volume of material extruded into the wipe and prime tower on every layer. It is a volume so that priming stays the same whatever the layer height; thinner layers make the tower larger.</source>
        <translation>每层挤入擦拭与预挤出塔的材料体积。以体积计，使预挤出量与层高无关；层越薄，塔越大。</translation>
    </message>
    <message>
        <source>Ooze shield</source>
        <translation>防渗漏护罩</translation>
    </message>
    <message>
        <source>Print a thin wall a few millimetres around the model that catches material oozing from the nozzle that is not in use.</source>
        <translation>在模型周围几毫米处打印一圈薄壁，用来挡住未使用喷嘴渗出的材料。</translation>
    </message>
    <message>
        <source>Filament</source>
        <translation>耗材</translation>
    </message>
    <message>
        <source>Diameter (mm)</source>
        <translation>直径 (mm)</translation>
    </message>
    <message>
        <source>Measured diameter of the filament. A larger value makes the printer extrude less, a smaller value more, so measure it as precisely as you can.</source>
        <translation>实测的耗材直径。数值越大挤出越少，越小挤出越多，请尽量测量准确。</translation>
    </message>
    <message>
        <source>Flow (%)</source>
        <translation>流量 (%)</translation>
    </message>
    <message>
        <source>Correction of the extruded amount: every extrusion is multiplied by this percentage.</source>
        <translation>挤出量的修正：每次挤出都乘以这个百分比。</translation>
    </message>
    <message>
        <source>Retraction</source>
        <translation>回抽</translation>
    </message>
    <message>
        <source>Speed (mm/s)</source>
        <translation>速度 (mm/s)</translation>
    </message>
    <message>
        <source>Speed at which the filament is pulled back. Faster retraction reduces oozing, but too fast may let the feeder grind the filament.</source>
        <translation>耗材回抽的速度。回抽越快渗漏越少，但过快可能让送料齿轮磨损耗材。</translation>
    </message>
    <message>
        <source>Distance (mm)</source>
        <translation>距离 (mm)</translation>
    </message>
    <message>
        <source>Length of filament pulled back on each retraction. 0 turns retraction off.</source>
        <translation>每次回抽的耗材长度。0 表示关闭回抽。</translation>
    </message>
    <message>
        <source>Dual extrusion switch amount (mm)</source>
        <translation>双头切换回抽量 (mm)</translation>
    </message>
    <message>
        <source>Length of filament pulled back from a nozzle when the printer switches to the other nozzle. 0 turns this retraction off.</source>
        <translation>打印机切换到另一个喷嘴时从当前喷嘴回抽的耗材长度。0 表示关闭这项回抽。</translation>
    </message>
    <message>
        <source>Minimum travel (mm)</source>
        <translation>最小空驶距离 (mm)</translation>
    </message>
    <message>
        <source>Shortest travel move that causes a retraction. Shorter moves travel without retracting, which avoids many retractions in a small area.</source>
        <translation>触发回抽的最短空驶距离。更短的空驶不回抽，避免在小区域内频繁回抽。</translation>
    </message>
    <message>
        <source>Enable combing</source>
        <translation>启用梳理</translation>
    </message>
    <message>
        <source>Keep travel moves inside the printed area where possible, so that the nozzle does not cross holes and needs fewer retractions. Without combing every travel goes straight and retracts.</source>
        <translation>尽量让空驶保持在已打印区域内，使喷嘴不跨越孔洞，减少回抽。不启用时每次空驶都走直线并回抽。</translation>
    </message>
    <message>
        <source>Minimal extrusion before retracting (mm)</source>
        <translation>回抽前最小挤出量 (mm)</translation>
    </message>
    <message>
        <source>Amount of filament that has to be extruded between two retractions. A retraction asked for earlier is skipped, so the same piece of filament is not worn down by repeated retractions.</source>
        <translation>两次回抽之间必须挤出的耗材量。在此之前要求的回抽会被跳过，以免同一段耗材被反复回抽磨损。</translation>
    </message>
    <message>
        <source>Z hop when retracting (mm)</source>
        <translation>回抽时 Z 抬升 (mm)</translation>
    </message>
    <message>
        <source>Raise the nozzle by this height after each retraction while it travels, so that it does not touch the printed part. 0 keeps the nozzle at layer height.</source>
        <translation>每次回抽后空驶时把喷嘴抬高这个高度，以免碰到已打印部分。0 表示喷嘴保持在层高。</translation>
    </message>
    <message>
        <source>Initial layer thickness (mm)</source>
        <translation>首层厚度 (mm)</translation>
    </message>
    <message>
        <source>Height of the first layer. A thicker first layer sticks better to the bed. 0 makes it as thick as the other layers.</source>
        <translation>第一层的高度。首层越厚越容易粘在平台上。0 表示与其他层同厚。</translation>
    </message>
    <message>
        <source>Cut off object bottom (mm)</source>
        <translation>切除模型底部 (mm)</translation>
    </message>
    <message>
        <source>Lower the model into the bed by this height; the part below the bed is not printed. This gives a model without a flat bottom a larger first layer.</source>
        <translation>把模型向平台下沉这个高度，平台以下的部分不打印。这样没有平底的模型也能有更大的首层。</translation>
    </message>
    <message>
        <source>Dual extrusion overlap (mm)</source>
        <translation>双头挤出重叠 (mm)</translation>
    </message>
    <message>
        <source>Width by which the parts of a two-material print overlap, so that the materials bond to each other.</source>
        <translation>双材料打印中各部分相互重叠的宽度，使两种材料粘合在一起。</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Travel speed (mm/s)</source>
        <translation>空驶速度 (mm/s)</translation>
    </message>
    <message>
        <source>Speed of moves that do not extrude. Faster travel saves time; too fast may make a printer lose steps.</source>
        <translation>不挤出时的移动速度。空驶越快越省时间，但过快可能导致打印机丢步。</translation>
    </message>
    <message>
        <source>Bottom layer speed (mm/s)</source>
        <translation>底层速度 (mm/s)</translation>
    </message>
    <message>
        <source>Speed used for the first layer. Printing it slowly helps it stick to the bed.</source>
        <translation>打印第一层所用的速度。慢速打印有助于它粘在平台上。</translation>
    </message>
    <message>
        <source>Infill speed (mm/s)</source>
        <translation>填充速度 (mm/s)</translation>
    </message>
    <message>
        <source>Speed used for the infill. 0 uses the print speed. A faster infill shortens the print, at some cost in strength and quality.</source>
        <translation>打印填充所用的速度。0 表示使用打印速度。填充越快打印时间越短，但强度和质量会有所下降。</translation>
    </message>
    <message>
        <source>Outer shell speed (mm/s)</source>
        <translation>外壁速度 (mm/s)</translation>
    </message>
    <message>
        <source>Speed used for the outermost wall. 0 uses the print speed. A slower outer wall gives a cleaner surface; keep it close to the inner wall speed.</source>
        <translation>打印最外层壁所用的速度。0 表示使用打印速度。外壁越慢表面越干净；请让它接近内壁速度。</translation>
    </message>
    <message>
        <source>Inner shell speed (mm/s)</source>
        <translation>内壁速度 (mm/s)</translation>
    </message>
    <message>
        <source>Speed used for the inner walls. 0 uses the print speed. A value between the outer wall speed and the infill speed works well.</source>
        <translation>打印内壁所用的速度。0 表示使用打印速度。取外壁速度和填充速度之间的值效果较好。</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>冷却</translation>
    </message>
    <message>
        <source>Minimal layer time (sec)</source>
        <translation>最短层时间 (秒)</translation>
    </message>
    <message>
        <source>Shortest time spent on one layer. Small layers are printed more slowly so that each layer can cool before the next one is put on top.</source>
        <translation>每层至少花费的时间。较小的层会放慢打印，使每层在下一层叠上之前能够冷却。</translation>
    </message>
    <message>
        <source>Enable cooling fan</source>
        <translation>启用冷却风扇</translation>
    </message>
    <message>
        <source>Run the part cooling fan while printing. Cooling matters most for fast prints and small details.</source>
        <translation>打印时开启模型冷却风扇。冷却对快速打印和细小部位最为重要。</translation>
    </message>
    <message>
        <source>Skirt</source>
        <translation>裙边</translation>
    </message>
    <message>
        <source>Line count</source>
        <translation>线数</translation>
    </message>
    <message>
        <source>Number of skirt lines drawn around the model on the first layer. The skirt primes the nozzle and shows whether the model fits on the bed. 0 prints no skirt.</source>
        <translation>第一层在模型周围画出的裙边线数。裙边用于预挤出喷嘴，并显示模型是否放得下。0 表示不打印裙边。</translation>
    </message>
    <message>
        <source>Start distance (mm)</source>
        <translation>起始距离 (mm)</translation>
    </message>
    <message>
        <source>Distance between the model and the innermost skirt line. Further skirt lines are placed outside it.</source>
        <translation>模型与最内圈裙边线之间的距离。其余裙边线向外排列。</translation>
    </message>
    <message>
        <source>Minimal length (mm)</source>
        <translation>最小长度 (mm)</translation>
    </message>
    <message>
        <source>Least length of filament laid down as skirt; more skirt lines are added until it is reached. Ignored when the line count is 0.</source>
        <translation>裙边至少铺设的耗材长度；不足时增加裙边线直到达到。线数为 0 时忽略。</translation>
    </message>
    <message>
        <source>Fan full on at height (mm)</source>
        <translation>风扇全速高度 (mm)</translation>
    </message>
    <message>
        <source>Height at which the fan reaches its full speed. Below it the fan speed rises gradually from off at the first layer.</source>
        <translation>风扇达到全速的高度。在此高度以下，风扇从第一层的关闭状态逐渐加速。</translation>
    </message>
    <message>
        <source>Fan speed min (%)</source>
        <translation>最低风扇速度 (%)</translation>
    </message>
    <message>
        <source>Fan speed used for layers that are printed at their normal speed.</source>
        <translation>以正常速度打印的层所用的风扇速度。</translation>
    </message>
    <message>
        <source>Fan speed max (%)</source>
        <translation>最高风扇速度 (%)</translation>
    </message>
    <message>
        <source>Fan speed used for layers that are slowed down to meet the minimal layer time. Between the two cases the fan speed is interpolated.</source>
        <translation>为满足最短层时间而减速打印的层所用的风扇速度。介于两者之间时按比例插值。</translation>
    </message>
    <message>
        <source>Minimum speed (mm/s)</source>
        <translation>最低速度 (mm/s)</translation>
    </message>
    <message>
        <source>Slowest speed that the minimal layer time may slow printing down to, so that the nozzle does not stand still and ooze.</source>
        <translation>最短层时间最多能把打印减慢到的速度，以免喷嘴停住不动而渗漏。</translation>
    </message>
    <message>
        <source>Cool head lift</source>
        <translation>抬头冷却</translation>
    </message>
    <message>
        <source>When a layer is still too quick at the minimum speed, lift the nozzle away from the print and wait for the rest of the minimal layer time.</source>
        <translation>若某层在最低速度下仍然太快，则把喷嘴抬离打印件，等待最短层时间的剩余部分。</translation>
    </message>
    <message>
        <source>Infill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Solid infill top</source>
        <translation>顶部实心填充</translation>
    </message>
    <message>
        <source>Close the top of the model with solid layers. Turn it off to leave the top open at the fill density, for example for cups and vases.</source>
        <translation>用实心层封闭模型顶部。关闭后顶部按填充密度保持开口，例如杯子和花瓶。</translation>
    </message>
    <message>
        <source>Solid infill bottom</source>
        <translation>底部实心填充</translation>
    </message>
    <message>
        <source>Close the bottom of the model with solid layers. Turn it off to print the bottom at the fill density.</source>
        <translation>用实心层封闭模型底部。关闭后底部按填充密度打印。</translation>
    </message>
    <message>
        <source>Infill overlap (%)</source>
        <translation>填充重叠 (%)</translation>
    </message>
    <message>
        <source>How far the infill reaches into the walls, as a percentage of the line width, so that infill and walls hold together.</source>
        <translation>填充伸入外壁的程度，以线宽的百分比表示，使填充和外壁连在一起。</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支撑</translation>
    </message>
    <message>
        <source>Distance X/Y (mm)</source>
        <translation>X/Y 距离 (mm)</translation>
    </message>
    <message>
        <source>Horizontal gap between the support and the model, so that the support does not fuse with the model&apos;s sides.</source>
        <translation>支撑与模型之间的水平间隙，使支撑不会与模型侧面熔在一起。</translation>
    </message>
    <message>
        <source>Distance Z (mm)</source>
        <translation>Z 距离 (mm)</translation>
    </message>
    <message>
        <source>Vertical gap between the support and the model above or below it. A larger gap makes the support easier to remove but leaves a rougher surface.</source>
        <translation>支撑与其上方或下方模型之间的垂直间隙。间隙越大支撑越容易去除，但表面会更粗糙。</translation>
    </message>
    <message>
        <source>Spiralize</source>
        <translation>螺旋打印</translation>
    </message>
    <message>
        <source>Spiralize the outer contour</source>
        <translation>外轮廓螺旋化</translation>
    </message>
    <message>
        <source>Print the outer wall as one continuous spiral that rises steadily, without a seam. The model becomes a single-walled shell on a solid bottom.</source>
        <translation>把外壁打印成一条连续平稳上升的螺旋线，没有接缝。模型变成实心底上的单层外壳。</translation>
    </message>
    <message>
        <source>Brim</source>
        <translation>边缘</translation>
    </message>
    <message>
        <source>Brim line amount</source>
        <translation>边缘线数</translation>
    </message>
    <message>
        <source>Number of lines of the brim around the first layer. A wider brim holds the model down better but uses more of the bed.</source>
        <translation>第一层周围边缘的线数。边缘越宽越能压住模型，但占用更多平台面积。</translation>
    </message>
    <message>
        <source>Raft</source>
        <translation>底筏</translation>
    </message>
    <message>
        <source>Line spacing (mm)</source>
        <translation>线间距 (mm)</translation>
    </message>
    <message>
        <source>Distance between the centres of neighbouring lines of the raft.</source>
        <translation>底筏相邻线中心之间的距离。</translation>
    </message>
    <message>
        <source>Base thickness (mm)</source>
        <translation>基础层厚度 (mm)</translation>
    </message>
    <message>
        <source>Height of the raft&apos;s base layer.</source>
        <translation>底筏基础层的高度。</translation>
    </message>
    <message>
        <source>Base line width (mm)</source>
        <translation>基础层线宽 (mm)</translation>
    </message>
    <message>
        <source>Width of the lines of the raft&apos;s base layer.</source>
        <translation>底筏基础层的线宽。</translation>
    </message>
    <message>
        <source>Interface thickness (mm)</source>
        <translation>接口层厚度 (mm)</translation>
    </message>
    <message>
        <source>Height of the raft&apos;s interface layer, between the base and the surface layers.</source>
        <translation>底筏接口层的高度，位于基础层和表面层之间。</translation>
    </message>
    <message>
        <source>Interface line width (mm)</source>
        <translation>接口层线宽 (mm)</translation>
    </message>
    <message>
        <source>Width of the lines of the raft&apos;s interface layer.</source>
        <translation>底筏接口层的线宽。</translation>
    </message>
    <message>
        <source>Airgap (mm)</source>
        <translation>空气间隙 (mm)</translation>
    </message>
    <message>
        <source>Gap left between the top of the raft and the whole model.</source>
        <translation>底筏顶部与整个模型之间留出的间隙。</translation>
    </message>
    <message>
        <source>First Layer Airgap (mm)</source>
        <translation>首层空气间隙 (mm)</translation>
    </message>
    <message>
        <source>Additional gap between the raft and the first layer of the model, on top of the airgap. A small gap makes the raft much easier to remove.</source>
        <translation>在空气间隙之外，底筏与模型第一层之间的额外间隙。小小的间隙能让底筏容易去除得多。</translation>
    </message>
    <message>
        <source>Surface layers</source>
        <translation>表面层</translation>
    </message>
    <message>
        <source>Number of solid layers on top of the raft on which the model is printed.</source>
        <translation>底筏顶部承托模型的实心层数。</translation>
    </message>
    <message>
        <source>Surface layer thickness (mm)</source>
        <translation>表面层厚度 (mm)</translation>
    </message>
    <message>
        <source>Height of each surface layer of the raft.</source>
        <translation>底筏每个表面层的高度。</translation>
    </message>
    <message>
        <source>Surface layer line width (mm)</source>
        <translation>表面层线宽 (mm)</translation>
    </message>
    <message>
        <source>Width of the lines of the raft&apos;s surface layers.</source>
        <translation>底筏表面层的线宽。</translation>
    </message>
    <message>
        <source>Fix horrible</source>
        <translation>修复严重问题</translation>
    </message>
    <message>
        <source>Combine everything (Type-A)</source>
        <translation>全部合并（A 型）</translation>
    </message>
    <message>
        <source>Merge all overlapping parts of each layer into one outline. Cavities inside the model may disappear. This variant follows the face orientation and keeps some inner holes.</source>
        <translation>把每层所有重叠部分合并成一个轮廓。模型内部的空腔可能消失。此方式遵循面的朝向，保留部分内部孔洞。</translation>
    </message>
    <message>
        <source>Combine everything (Type-B)</source>
        <translation>全部合并（B 型）</translation>
    </message>
    <message>
        <source>Merge all overlapping parts of each layer into one outline and drop every inner hole, keeping only the outer shape of each layer.</source>
        <translation>把每层所有重叠部分合并成一个轮廓并去掉所有内部孔洞，只保留每层的外形。</translation>
    </message>
    <message>
        <source>Keep open faces</source>
        <translation>保留开放面</translation>
    </message>
    <message>
        <source>Keep parts of the model that do not form closed outlines instead of discarding them. Rarely wanted, but it can rescue a badly broken model.</source>
        <translation>保留模型中不构成封闭轮廓的部分，而不是丢弃它们。很少需要，但可以挽救损坏严重的模型。</translation>
    </message>
    <message>
        <source>Extensive stitching</source>
        <translation>深度缝合</translation>
    </message>
    <message>
        <source>Try harder to close holes in the model by joining nearby open outlines. This can take much longer to slice.</source>
        <translation>通过连接相邻的开放轮廓，更努力地封闭模型中的孔洞。切片可能会慢很多。</translation>
    </message>
    <message>
        <source>machine</source>
        <translation>机器</translation>
    </message>
    <message>
        <source>Maximum width (mm)</source>
        <translation>最大宽度 (mm)</translation>
    </message>
    <message>
        <source>Size of the machine in mm</source>
        <translation>机器尺寸（毫米）</translation>
    </message>
    <message>
        <source>Maximum depth (mm)</source>
        <translation>最大深度 (mm)</translation>
    </message>
    <message>
        <source>Maximum height (mm)</source>
        <translation>最大高度 (mm)</translation>
    </message>
    <message>
        <source>Extruder count</source>
        <translation>挤出头数量</translation>
    </message>
    <message>
        <source>Number of extruders the printer has.</source>
        <translation>打印机拥有的挤出头数量。</translation>
    </message>
    <message>
        <source>Offset_1 X</source>
        <translation>偏移_1 X</translation>
    </message>
    <message>
        <source>X position of the second nozzle relative to the first.</source>
        <translation>第二个喷嘴相对于第一个喷嘴的 X 位置。</translation>
    </message>
    <message>
        <source>Offset_1 Y</source>
        <translation>偏移_1 Y</translation>
    </message>
    <message>
        <source>Y position of the second nozzle relative to the first.</source>
        <translation>第二个喷嘴相对于第一个喷嘴的 Y 位置。</translation>
    </message>
    <message>
        <source>Offset_2 X</source>
        <translation>偏移_2 X</translation>
    </message>
    <message>
        <source>X position of the third nozzle relative to the first.</source>
        <translation>第三个喷嘴相对于第一个喷嘴的 X 位置。</translation>
    </message>
    <message>
        <source>Offset_2 Y</source>
        <translation>偏移_2 Y</translation>
    </message>
    <message>
        <source>Y position of the third nozzle relative to the first.</source>
        <translation>第三个喷嘴相对于第一个喷嘴的 Y 位置。</translation>
    </message>
    <message>
        <source>Offset_3 X</source>
        <translation>偏移_3 X</translation>
    </message>
    <message>
        <source>X position of the fourth nozzle relative to the first.</source>
        <translation>第四个喷嘴相对于第一个喷嘴的 X 位置。</translation>
    </message>
    <message>
        <source>Offset_3 Y</source>
        <translation>偏移_3 Y</translation>
    </message>
    <message>
        <source>Y position of the fourth nozzle relative to the first.</source>
        <translation>第四个喷嘴相对于第一个喷嘴的 Y 位置。</translation>
    </message>
    <message>
        <source>E-Steps per 1mm filament</source>
        <translation>每毫米耗材 E 步数</translation>
    </message>
    <message>
        <source>Amount of steps per mm filament extrusion. If set to 0 then this value is ignored and the value in your firmware is used.</source>
        <translation>每挤出 1 毫米耗材的步数。设为 0 时忽略此值，使用固件中的设置。</translation>
    </message>
    <message>
        <source>Heated bed</source>
        <translation>热床</translation>
    </message>
    <message>
        <source>If you have an heated bed, this enabled heated bed settings (requires restart)</source>
        <translation>如果您有热床，此项启用热床设置（需要重启）</translation>
    </message>
    <message>
        <source>Marlo Support Algorithm</source>
        <translation>Marlo 支撑算法</translation>
    </message>
    <message>
        <source>Simplification Length(mm)</source>
        <translation>简化长度 (mm)</translation>
    </message>
    <message>
        <source>Simplify the overhang vertices to make sure that the distance between every pair is less than this length.</source>
        <translation>简化悬垂顶点，确保每对顶点之间的距离小于此长度。</translation>
    </message>
    <message>
        <source>Optimization Length(mm)</source>
        <translation>优化长度 (mm)</translation>
    </message>
    <message>
        <source>The max horizontal length from the overhang vertices to their base support pole.</source>
        <translation>悬垂顶点到其底部支撑柱的最大水平长度。</translation>
    </message>
    <message>
        <source>Optimization Height(mm)</source>
        <translation>优化高度 (mm)</translation>
    </message>
    <message>
        <source>The height from the overhang vertices to their base support pole.</source>
        <translation>悬垂顶点到其底部支撑柱的高度。</translation>
    </message>
    <message>
        <source>Damage Coefficent</source>
        <translation>损伤系数</translation>
    </message>
    <message>
        <source>The coefficent of damage for the support pole base on the model.</source>
        <translation>支撑柱立在模型上时对模型的损伤系数。</translation>
    </message>
    <message>
        <source>Umbels Optimization</source>
        <translation>伞状优化</translation>
    </message>
    <message>
        <source>The umbels optimization.</source>
        <translation>伞状支撑优化。</translation>
    </message>
    <message>
        <source>Nearest Base Optimization</source>
        <translation>最近基座优化</translation>
    </message>
    <message>
        <source>The base of support pole may be on the model.</source>
        <translation>支撑柱的基座可以立在模型上。</translation>
    </message>
    <message>
        <source>Support Structure</source>
        <translation>支撑结构</translation>
    </message>
    <message>
        <source>Generate Base</source>
        <translation>生成底座</translation>
    </message>
    <message>
        <source>Generate rectangle base.</source>
        <translation>生成矩形底座。</translation>
    </message>
    <message>
        <source>Pole Division</source>
        <translation>支撑柱细分</translation>
    </message>
    <message>
        <source>More level of Division, more like a circle.</source>
        <translation>细分级别越高，截面越接近圆形。</translation>
    </message>
    <message>
        <source>Pole Base Radius</source>
        <translation>支撑柱底座半径</translation>
    </message>
    <message>
        <source>The base radius of support poles.</source>
        <translation>支撑柱底座的半径。</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Platform adhesion</source>
        <translation>平台附着</translation>
    </message>
    <message>
        <source>Helps the first layer stay flat on the bed.
Brim adds a flat single-layer border around the model that is easy to cut off.
Raft prints a thick grid under the model with a thin interface on top.
With a brim or a raft no skirt is printed.</source>
        <translation>帮助第一层平贴在平台上。
边缘在模型周围加一圈容易剪掉的单层平边。
底筏在模型下打印一层厚网格，顶部有一层薄接口层。
使用边缘或底筏时不打印裙边。</translation>
    </message>
    <message>
        <source>Touching buildplate</source>
        <translation>接触平台</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>所有位置</translation>
    </message>
    <message>
        <source>Support type</source>
        <translation>支撑类型</translation>
    </message>
    <message>
        <source>Where support structures are built.
None builds no support.
Touching buildplate supports only overhangs that have the bed below them.
Everywhere also builds support on top of the model itself.</source>
        <translation>在哪里生成支撑结构。
无：不生成支撑。
接触平台：只支撑下方是平台的悬垂部分。
所有位置：也会在模型自身之上生成支撑。</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>网格</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>线条</translation>
    </message>
    <message>
        <source>Structure type</source>
        <translation>结构类型</translation>
    </message>
    <message>
        <source>Shape of the support structure.
Grid is strong and tends to come off in one piece.
Lines are single walls that break off one by one: more work to remove, but gentler on delicate models.</source>
        <translation>支撑结构的形状。
网格结构牢固，通常能整块取下。
线条为单层墙，需逐条掰下：去除更费事，但对精细模型更温和。</translation>
    </message>
    <message>
        <source>Overhang angle for support (deg)</source>
        <translation>支撑悬垂角度 (度)</translation>
    </message>
    <message>
        <source>The minimal angle that overhangs need to have to get support. With 0 degree being horizontal and 90 degree being vertical.</source>
        <translation>悬垂需要达到的最小角度才会生成支撑。0 度为水平，90 度为垂直。</translation>
    </message>
    <message>
        <source>Fill amount (%)</source>
        <translation>填充量 (%)</translation>
    </message>
    <message>
        <source>Amount of infill structure in the support material, less material gives weaker support which is easier to remove. 15% seems to be a good average.</source>
        <translation>支撑材料中的填充结构量，材料越少支撑越弱也越容易去除。15% 是比较合适的平均值。</translation>
    </message>
    <message>
        <source>Extra margin (mm)</source>
        <translation>额外边距 (mm)</translation>
    </message>
    <message>
        <source>How far the raft extends beyond the model on every side. A wider raft holds better but uses more material and bed area.</source>
        <translation>底筏在模型各边之外延伸的距离。底筏越宽越牢固，但耗材和平台面积也越多。</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Backgroud Top</source>
        <translation>背景顶部</translation>
    </message>
    <message>
        <source>The color on the top of background.</source>
        <translation>背景顶部的颜色。</translation>
    </message>
    <message>
        <source>Backgroud Bottom</source>
        <translation>背景底部</translation>
    </message>
    <message>
        <source>The color on the bottom of background.</source>
        <translation>背景底部的颜色。</translation>
    </message>
    <message>
        <source>Printing Bed</source>
        <translation>打印平台</translation>
    </message>
    <message>
        <source>The color of the printting bed.</source>
        <translation>打印平台的颜色。</translation>
    </message>
</context>
<context>
    <name>ConfigDialog</name>
    <message>
        <source>These values cannot be used:
%1</source>
        <translation>这些数值无法使用：
%1</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1:
%2</source>
        <translation>设置未能保存到 %1：
%2</translation>
    </message>
</context>
<context>
    <name>FailureText</name>
    <message>
        <source>The sign-in was not sent: the service&apos;s address is not a secure (https) one. Check the service&apos;s address.</source>
        <translation>登录请求未发送：服务地址不是安全的 (https) 地址。请检查服务地址。</translation>
    </message>
    <message>
        <source>The connection to the service stalled. Please try again.</source>
        <translation>与服务的连接已停滞。请重试。</translation>
    </message>
    <message>
        <source>The service took longer than two minutes to answer. Please try again later.</source>
        <translation>服务在两分钟内没有应答。请稍后重试。</translation>
    </message>
    <message>
        <source>The service&apos;s answer could not be read. Please try again later.</source>
        <translation>无法读取服务的应答。请稍后重试。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate was refused, so the sign-in was not sent: the connection may not lead to the service itself. Check the service&apos;s address and your network, then try again.</source>
        <translation>服务的证书未被接受，登录请求未发送：该连接可能并非通往服务本身。请检查服务地址和网络后重试。</translation>
    </message>
    <message>
        <source>The service could not sign you in just now (error %1). Please try again later.</source>
        <translation>服务暂时无法让您登录（错误 %1）。请稍后重试。</translation>
    </message>
    <message>
        <source>The service could not be reached, or the connection broke off. Check your network connection, then try again.</source>
        <translation>无法连接到服务，或连接已中断。请检查网络连接后重试。</translation>
    </message>
    <message>
        <source>The design&apos;s picture or project file could not be read from the disk, so nothing was sent. Save the design again, then upload it.</source>
        <translation>无法从磁盘读取设计的图片或项目文件，因此未发送任何内容。请重新保存该设计，然后再上传。</translation>
    </message>
    <message>
        <source>The upload was not sent: the service&apos;s address is not a secure (https) one, or another request of the upload was still waiting. Check the service&apos;s address, then try again.</source>
        <translation>上传未发送：服务器地址不是安全的 (https) 地址，或上传的另一个请求仍在等待。请检查服务器地址，然后重试。</translation>
    </message>
    <message>
        <source>The connection to the service stalled, so the upload was given up. Please try again.</source>
        <translation>与服务器的连接长时间没有任何数据往来，上传已中止。请重试。</translation>
    </message>
    <message>
        <source>The service took longer than two minutes to answer, so the upload was given up. Please try again later.</source>
        <translation>服务器超过两分钟仍未应答，上传已中止。请稍后再试。</translation>
    </message>
    <message>
        <source>The service answered in a compressed form this program does not take, so the upload was given up. Please try again later.</source>
        <translation>服务器以本程序不接受的压缩形式应答，上传已中止。请稍后再试。</translation>
    </message>
    <message>
        <source>The service&apos;s answer was far larger than an answer can be, so the upload was given up. Please try again later.</source>
        <translation>服务器的应答远大于正常应答，上传已中止。请稍后再试。</translation>
    </message>
    <message>
        <source>The connection to the service failed or broke off. Check your network connection, then try again.</source>
        <translation>与服务器的连接失败或中断。请检查网络连接，然后重试。</translation>
    </message>
    <message>
        <source>The service&apos;s answer could not be used, so the upload was given up. Please try again later.</source>
        <translation>服务器的应答无法使用，上传已中止。请稍后再试。</translation>
    </message>
    <message>
        <source>The service&apos;s answer could not be read, so the upload was given up. Please try again later.</source>
        <translation>无法读取服务器的应答，上传已中止。请稍后再试。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate was refused, so the upload was not sent: the connection may not lead to the service itself. Check the service&apos;s address and your network, then try again.</source>
        <translation>服务器的证书未被接受，上传未发送：该连接可能并非通往服务器本身。请检查服务地址和网络，然后重试。</translation>
    </message>
    <message>
        <source>The service refused the upload for this account (error %1). Please sign in again, then upload the design.</source>
        <translation>服务器拒绝了此账号的上传（错误 %1）。请重新登录，然后再上传该设计。</translation>
    </message>
    <message>
        <source>The upload reached the service too slowly, so the service gave it up (error %1). Please try again on a faster or steadier connection.</source>
        <translation>上传到达服务器的速度过慢，服务器已放弃（错误 %1）。请在更快或更稳定的网络连接下重试。</translation>
    </message>
    <message>
        <source>The service refused the design as too large (error %1). Make the design smaller, then try again.</source>
        <translation>服务器因设计过大而拒绝（错误 %1）。请缩小设计，然后重试。</translation>
    </message>
    <message>
        <source>The service failed to take the upload (error %1). Please try again later.</source>
        <translation>服务器未能接收上传（错误 %1）。请稍后再试。</translation>
    </message>
    <message>
        <source>The service refused the upload (error %1). Please try again later.</source>
        <translation>服务器拒绝了上传（错误 %1）。请稍后再试。</translation>
    </message>
    <message>
        <source>The download was not started: the file&apos;s address is not a secure (https) one. Check the service&apos;s address, then try again.</source>
        <translation>下载未开始：文件地址不是安全的 (https) 地址。请检查服务器地址，然后重试。</translation>
    </message>
    <message>
        <source>The connection to the service stalled, so the download was given up. Please update the model again; the download goes on from where it stopped.</source>
        <translation>与服务器的连接长时间没有任何数据往来，下载已中止。请重新更新该模型，下载将从中断处继续。</translation>
    </message>
    <message>
        <source>The service took longer than two minutes to answer, so the download was given up. Please try again later.</source>
        <translation>服务器超过两分钟仍未应答，下载已中止。请稍后再试。</translation>
    </message>
    <message>
        <source>The service sent the file in a compressed form this program does not take, so the download was given up. Please try again later.</source>
        <translation>服务器以本程序不接受的压缩形式发送文件，下载已中止。请稍后再试。</translation>
    </message>
    <message>
        <source>The service sent far more than a model&apos;s file can hold, so the download was given up and nothing of it kept. Please try again later.</source>
        <translation>服务器发送的数据远超模型文件可能的大小，下载已中止，未保留任何内容。请稍后再试。</translation>
    </message>
    <message>
        <source>The connection to the service failed or broke off. Check your network connection, then update the model again; the download goes on from where it stopped.</source>
        <translation>与服务器的连接失败或中断。请检查网络连接，然后重新更新该模型，下载将从中断处继续。</translation>
    </message>
    <message>
        <source>The file could not be stored on this computer, or the service&apos;s answer did not carry it. Check that the disk has room, then update the model again.</source>
        <translation>文件无法保存到这台电脑上，或服务器的应答中没有该文件。请检查磁盘空间是否充足，然后重新更新该模型。</translation>
    </message>
    <message>
        <source>There is no room on the disk for the model in %1, so the download was given up and nothing of it kept. Free some space there, then update the model again.</source>
        <translation>磁盘上没有空间存放 %1 中的模型，因此下载已放弃，且未保留任何部分。请在那里腾出一些空间，然后重新更新该模型。</translation>
    </message>
    <message>
        <source>The service&apos;s answer could not be read, so the download was given up. Please try again later.</source>
        <translation>无法读取服务器的应答，下载已中止。请稍后再试。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate was refused, so nothing was downloaded: the connection may not lead to the service itself. Check the service&apos;s address and your network, then try again.</source>
        <translation>服务器的证书未被接受，未下载任何内容：该连接可能并非通往服务器本身。请检查服务地址和网络，然后重试。</translation>
    </message>
    <message>
        <source>The service refused the download for this account (error %1). Please sign in again, then update the model.</source>
        <translation>服务器拒绝了此账号的下载（错误 %1）。请重新登录，然后再更新该模型。</translation>
    </message>
    <message>
        <source>The model&apos;s file is no longer on the service (error %1). Update the list, then try again.</source>
        <translation>该模型的文件已不在服务器上（错误 %1）。请更新列表，然后重试。</translation>
    </message>
    <message>
        <source>The service failed to send the file (error %1). Please try again later.</source>
        <translation>服务器未能发送文件（错误 %1）。请稍后再试。</translation>
    </message>
    <message>
        <source>The service refused the download (error %1). Please try again later.</source>
        <translation>服务器拒绝了下载（错误 %1）。请稍后再试。</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>feedback center</source>
        <translation>反馈中心</translation>
    </message>
    <message>
        <source>feedback</source>
        <translation>问题反馈</translation>
    </message>
    <message>
        <source>suggestion</source>
        <translation>建议</translation>
    </message>
    <message>
        <source>add problem title</source>
        <translation>添加问题标题</translation>
    </message>
    <message>
        <source>add suggest title</source>
        <translation>添加建议标题</translation>
    </message>
    <message>
        <source>add problem content</source>
        <translation>添加问题内容</translation>
    </message>
    <message>
        <source>add suggest content</source>
        <translation>添加建议内容</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>Phone Number</source>
        <translation>电话号码</translation>
    </message>
    <message>
        <source>QQ</source>
        <translation>QQ</translation>
    </message>
    <message>
        <source>add picture</source>
        <translation>添加图片</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>slect one image</source>
        <translation>选择图片</translation>
    </message>
    <message>
        <source>Images (*.png *.xpm *.jpg *.gif)</source>
        <translation>图片 (*.png *.xpm *.jpg *.gif)</translation>
    </message>
    <message>
        <source>failure of adding picture</source>
        <translation>添加图片失败</translation>
    </message>
    <message>
        <source>at most four pictures added</source>
        <translation>最多添加四张图片</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Your feedback could not be sent. Please try again later.</source>
        <translation>反馈未能发送，请稍后再试。</translation>
    </message>
</context>
<context>
    <name>GCodeEditor</name>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
</context>
<context>
    <name>GCodePanel</name>
    <message>
        <source>G-code</source>
        <translation>G 代码</translation>
    </message>
    <message>
        <source>Show Single Layer</source>
        <translation>显示单层</translation>
    </message>
    <message>
        <source>Show Range Layers</source>
        <translation>显示层范围</translation>
    </message>
    <message>
        <source>Show All Layer</source>
        <translation>显示全部层</translation>
    </message>
    <message>
        <source>First Row</source>
        <translation>首行</translation>
    </message>
    <message>
        <source>Last Row</source>
        <translation>末行</translation>
    </message>
    <message>
        <source>open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>slice scene</source>
        <translation>切片场景</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>The file holds more moves than memory allows to preview. The preview shows the first %1 moves, up to layer %2; the G-code itself is complete.</source>
        <translation>文件中的移动超出了内存可预览的数量。预览只显示前 %1 个移动，至第 %2 层；G 代码本身是完整的。</translation>
    </message>
    <message>
        <source>Import gcode...</source>
        <translation>导入 G 代码...</translation>
    </message>
    <message>
        <source>GCode Files (*.gcode)</source>
        <translation>G 代码文件 (*.gcode)</translation>
    </message>
    <message>
        <source>There is no G-code to save.</source>
        <translation>没有可保存的 G 代码。</translation>
    </message>
    <message>
        <source>Save GCode file...</source>
        <translation>保存 G 代码文件...</translation>
    </message>
    <message>
        <source>The G-code could not be saved to %1: %2</source>
        <translation>G 代码无法保存到 %1：%2</translation>
    </message>
    <message>
        <source>The tool-path preview needs OpenGL with the compatibility profile, which this display does not offer. The G-code text is shown without it.</source>
        <translation>打印路径预览需要兼容模式的 OpenGL，当前显示环境不提供。G 代码文本将在没有预览的情况下显示。</translation>
    </message>
</context>
<context>
    <name>InitObject</name>
    <message>
        <source>KORVI(TARVO)</source>
        <translation>KORVI(TARVO)</translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>adsorb</source>
        <translation>吸附</translation>
    </message>
    <message>
        <source>project way</source>
        <translation>投影方式</translation>
    </message>
    <message>
        <source>render way</source>
        <translation>渲染方式</translation>
    </message>
    <message>
        <source>perspective project</source>
        <translation>透视投影</translation>
    </message>
    <message>
        <source>ortho project</source>
        <translation>正交投影</translation>
    </message>
    <message>
        <source>point render</source>
        <translation>点渲染</translation>
    </message>
    <message>
        <source>face render</source>
        <translation>面渲染</translation>
    </message>
    <message>
        <source>0.1mm</source>
        <translation>0.1毫米</translation>
    </message>
    <message>
        <source>0.5mm</source>
        <translation>0.5毫米</translation>
    </message>
    <message>
        <source>1mm</source>
        <translation>1毫米</translation>
    </message>
    <message>
        <source>5mm</source>
        <translation>5毫米</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>back to default value</source>
        <translation>恢复默认值</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>QMessageDialog</name>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>QSettingDialog</name>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ReadProblem</name>
    <message>
        <source>The file does not exist.</source>
        <translation>文件不存在。</translation>
    </message>
    <message>
        <source>It is not a regular file (a folder, device or pipe).</source>
        <translation>它不是普通文件（而是文件夹、设备或管道）。</translation>
    </message>
    <message>
        <source>The file cannot be read (no permission or a read error).</source>
        <translation>无法读取文件（没有权限或读取出错）。</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>文件是空的。</translation>
    </message>
    <message>
        <source>The file is damaged, cut short or not a model file of its type.</source>
        <translation>文件已损坏、不完整，或不是该类型的模型文件。</translation>
    </message>
    <message>
        <source>The file holds a coordinate that is not a finite number.</source>
        <translation>文件中有一个不是有限数值的坐标。</translation>
    </message>
    <message>
        <source>The file holds no faces (a point cloud or an empty model).</source>
        <translation>文件中没有面（点云或空模型）。</translation>
    </message>
    <message>
        <source>The file holds per-face colours that can only be read in part.</source>
        <translation>文件中的逐面颜色只能读取一部分。</translation>
    </message>
    <message>
        <source>This type of file cannot be opened.</source>
        <translation>无法打开此类型的文件。</translation>
    </message>
    <message>
        <source>The file is too large to be read into memory.</source>
        <translation>文件太大，无法读入内存。</translation>
    </message>
    <message>
        <source>Models with damaged data were left out.</source>
        <translation>数据损坏的模型已被略过。</translation>
    </message>
    <message>
        <source>Only part of %1 could be read.</source>
        <translation>%1 只能读取一部分。</translation>
    </message>
    <message>
        <source>Could not open %1.</source>
        <translation>无法打开 %1。</translation>
    </message>
    <message>
        <source>The file is too large to be read into memory: %1.</source>
        <translation>文件太大，无法读入内存：%1。</translation>
    </message>
</context>
<context>
    <name>SettingRowWidget</name>
    <message>
        <source>%1: &quot;%2&quot; is not a number.</source>
        <translation>%1：“%2”不是数字。</translation>
    </message>
    <message>
        <source>%1 must be at least %2.</source>
        <translation>%1 不能小于 %2。</translation>
    </message>
    <message>
        <source>%1 must lie between %2 and %3.</source>
        <translation>%1 必须介于 %2 和 %3 之间。</translation>
    </message>
</context>
<context>
    <name>SideBarGCodeWidget</name>
    <message>
        <source>machine</source>
        <translation>机器</translation>
    </message>
    <message>
        <source>basic</source>
        <translation>基本</translation>
    </message>
    <message>
        <source>advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>expert</source>
        <translation>专家</translation>
    </message>
    <message>
        <source>support</source>
        <translation>支撑</translation>
    </message>
    <message>
        <source>The slicer %1 cannot be started: %2</source>
        <translation>无法启动切片程序 %1：%2</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>machine setting</source>
        <translation>机器设置</translation>
    </message>
    <message>
        <source>basic setting</source>
        <translation>基本设置</translation>
    </message>
    <message>
        <source>advanced setting</source>
        <translation>高级设置</translation>
    </message>
    <message>
        <source>expert setting</source>
        <translation>专家设置</translation>
    </message>
    <message>
        <source>Slice</source>
        <translation>切片</translation>
    </message>
    <message>
        <source>slice tooltip</source>
        <translation>对平台上的模型进行切片</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支撑</translation>
    </message>
    <message>
        <source>Generate supports for the selected models</source>
        <translation>为所选模型生成支撑</translation>
    </message>
    <message>
        <source>Slicing</source>
        <translation>正在切片</translation>
    </message>
    <message>
        <source>Out of boundary,It is not printable. </source>
        <translation>超出边界，无法打印。</translation>
    </message>
    <message>
        <source>Ready for Slicing</source>
        <translation>准备切片</translation>
    </message>
    <message>
        <source>Stop Slicing</source>
        <translation>停止切片</translation>
    </message>
    <message>
        <source>The models could not be written to %1.</source>
        <translation>模型无法写入 %1。</translation>
    </message>
    <message>
        <source>The slicer stopped unexpectedly.</source>
        <translation>切片程序意外停止。</translation>
    </message>
    <message>
        <source>The slicer failed (exit code %1).</source>
        <translation>切片失败（退出码 %1）。</translation>
    </message>
    <message>
        <source>The slicer wrote no G-code.</source>
        <translation>切片程序没有生成 G 代码。</translation>
    </message>
    <message>
        <source>Finish Slicing</source>
        <translation>切片完成</translation>
    </message>
    <message>
        <source>Select the models that need supports first.</source>
        <translation>请先选择需要支撑的模型。</translation>
    </message>
    <message>
        <source>The selected models could not be written for the support generator.</source>
        <translation>无法为支撑生成器写出所选模型。</translation>
    </message>
    <message>
        <source>3DPrint</source>
        <translation>3D打印</translation>
    </message>
    <message>
        <source>Print commands</source>
        <translation>打印命令</translation>
    </message>
    <message>
        <source>Open G-code...</source>
        <translation>打开 G 代码...</translation>
    </message>
    <message>
        <source>support setting</source>
        <translation>支撑设置</translation>
    </message>
    <message>
        <source>Slicing</source>
        <comment>menu entry</comment>
        <translation>切片</translation>
    </message>
    <message>
        <source>The slicing was stopped.</source>
        <translation>切片已停止。</translation>
    </message>
</context>
<context>
    <name>SlicerRefusal</name>
    <message>
        <source>The line width</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>The number of wall lines</source>
        <translation>壁线数</translation>
    </message>
    <message>
        <source>The number of solid layers</source>
        <translation>实心层数</translation>
    </message>
    <message>
        <source>The support line spacing</source>
        <translation>支撑线间距</translation>
    </message>
    <message>
        <source>The infill line spacing</source>
        <translation>填充线间距</translation>
    </message>
    <message>
        <source>The air gap under the first layer</source>
        <translation>第一层下方的空气间隙</translation>
    </message>
    <message>
        <source>the print speed</source>
        <translation>沿用打印速度</translation>
    </message>
    <message>
        <source>no lower limit</source>
        <translation>不设下限</translation>
    </message>
    <message>
        <source>no raft</source>
        <translation>不用底筏</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1和%2</translation>
    </message>
    <message>
        <source>%1, worked out from %2,</source>
        <translation>由%2得出的%1</translation>
    </message>
    <message>
        <source>above %1 to %2</source>
        <translation>大于 %1 至 %2</translation>
    </message>
    <message>
        <source>%1 to %2, the size of the bed</source>
        <translation>%1 至 %2（打印平台的尺寸）</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 至 %2</translation>
    </message>
    <message>
        <source>0 for %1, or %2</source>
        <translation>0 表示%1，或 %2</translation>
    </message>
    <message>
        <source>%1 is %2, outside what a printer can do (%3).</source>
        <translation>%1为 %2，超出了打印机能做到的范围（%3）。</translation>
    </message>
    <message>
        <source>The model is %1 x %2 mm, larger than the printer&apos;s bed (%3 x %4 mm).</source>
        <translation>模型为 %1 x %2 mm，大于打印平台（%3 x %4 mm）。</translation>
    </message>
    <message>
        <source>The model is %1 mm high, higher than the printer can build (%2 mm).</source>
        <translation>模型高 %1 mm，超过了打印机能打印的高度（%2 mm）。</translation>
    </message>
    <message>
        <source>The model is %1 mm high: at layers of %2 mm that makes %3 layers, more than the %4 of the tallest printer (%5 mm) at %6 mm. Set a larger %7.</source>
        <translation>模型高 %1 mm：层高 %2 mm 时共 %3 层，超过了最高的打印机（%5 mm）以 %6 mm 层高打印的 %4 层。请把%7设得更大。</translation>
    </message>
    <message>
        <source>The model is flat (0 mm high): it gives no layer to print.</source>
        <translation>模型是平的（高 0 mm）：没有可打印的层。</translation>
    </message>
    <message>
        <source>%3 cuts %1 mm off the bottom, which leaves nothing of the %2 mm high model: no layer to print.</source>
        <translation>%3切除底部 %1 mm 后，高 %2 mm 的模型什么也不剩：没有可打印的层。</translation>
    </message>
    <message>
        <source>The model is %1 mm high, less than half the first layer (%2 mm): no layer to print.</source>
        <translation>模型高 %1 mm，不到第一层（%2 mm）的一半：没有可打印的层。</translation>
    </message>
    <message>
        <source>The slicer made no layer of the %1 mm high model.</source>
        <translation>切片程序没有从高 %1 mm 的模型得出任何层。</translation>
    </message>
    <message>
        <source>The slicer was stopped: it was still running after its time limit of %1 s (%2 sets it).</source>
        <translation>切片程序已被停止：超过 %1 秒的时间上限后仍在运行（由 %2 设定）。</translation>
    </message>
    <message>
        <source>The slicer was stopped: its G-code passed its limit of %1 MiB (%2 sets it).</source>
        <translation>切片程序已被停止：其 G-code 超过了 %1 MiB 的上限（由 %2 设定）。</translation>
    </message>
    <message>
        <source>The slicer was stopped: it ran out of memory (over its limit of %1 MiB; %2 sets it).</source>
        <translation>切片程序已被停止：内存不足（超过了 %1 MiB 的上限；由 %2 设定）。</translation>
    </message>
    <message>
        <source>The slicer engine %1 was not found.</source>
        <translation>找不到切片引擎 %1。</translation>
    </message>
    <message>
        <source>The printer definition %1 is missing.</source>
        <translation>缺少打印机定义 %1。</translation>
    </message>
    <message>
        <source>The slicer engine could not be started: %1</source>
        <translation>切片引擎无法启动：%1</translation>
    </message>
    <message>
        <source>The slicer engine was stopped by signal %1.</source>
        <translation>切片引擎被信号 %1 终止。</translation>
    </message>
    <message>
        <source>The slicer engine failed (exit code %1).</source>
        <translation>切片引擎失败（退出码 %1）。</translation>
    </message>
    <message>
        <source>The slicer engine failed (exit code %1): %2</source>
        <translation>切片引擎失败（退出码 %1）：%2</translation>
    </message>
    <message>
        <source>The slicer engine wrote no G-code.</source>
        <translation>切片引擎没有写出 G-code。</translation>
    </message>
    <message>
        <source>The G-code could not be written beside %1: %2</source>
        <translation>G-code 无法写到 %1 旁边：%2</translation>
    </message>
    <message>
        <source>The G-code could not be written to %1: %2</source>
        <translation>G-code 无法写入 %1：%2</translation>
    </message>
</context>
<context>
    <name>SlicingDialog</name>
    <message>
        <source>slice</source>
        <translation>切片</translation>
    </message>
    <message>
        <source>Layer Count:</source>
        <translation>层数：</translation>
    </message>
    <message>
        <source>Progress:inset:</source>
        <translation>进度：外壁：</translation>
    </message>
    <message>
        <source>Progress:skin:</source>
        <translation>进度：表皮：</translation>
    </message>
    <message>
        <source>Progress:export:</source>
        <translation>进度：导出：</translation>
    </message>
    <message>
        <source>Print time: </source>
        <translation>打印时间：</translation>
    </message>
    <message>
        <source>%1 hours %2 minutes %3 seconds</source>
        <translation>%1 小时 %2 分 %3 秒</translation>
    </message>
    <message>
        <source>Filament:</source>
        <translation>耗材：</translation>
    </message>
    <message>
        <source>%1 m %2 mm</source>
        <translation>%1 米 %2 毫米</translation>
    </message>
    <message>
        <source>Ready for Slicing</source>
        <translation>准备切片</translation>
    </message>
    <message>
        <source>Finish Slicing</source>
        <translation>切片完成</translation>
    </message>
    <message>
        <source>Stop Slicing</source>
        <translation>停止切片</translation>
    </message>
    <message>
        <source>Filament Weight:</source>
        <translation>耗材重量：</translation>
    </message>
    <message>
        <source>g;  </source>
        <translation>克；  </translation>
    </message>
</context>
<context>
    <name>ZEL::AlignDialog</name>
    <message>
        <source>Parameters Align</source>
        <translation>参数对齐</translation>
    </message>
    <message>
        <source>paraAlign</source>
        <translation>参数对齐</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>object</source>
        <translation>参考物体</translation>
    </message>
    <message>
        <source>moving object</source>
        <translation>移动物体</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Min_ax</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Middle_ax</source>
        <translation>中间</translation>
    </message>
    <message>
        <source>Max_ax</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Min_ay</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Middle_ay</source>
        <translation>中间</translation>
    </message>
    <message>
        <source>Max_ay</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Min_az</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Middle_az</source>
        <translation>中间</translation>
    </message>
    <message>
        <source>Max_az</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Min_mx</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Middle_mx</source>
        <translation>中间</translation>
    </message>
    <message>
        <source>Max_mx</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Min_my</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Middle_my</source>
        <translation>中间</translation>
    </message>
    <message>
        <source>Max_my</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Min_mz</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Middle_mz</source>
        <translation>中间</translation>
    </message>
    <message>
        <source>Max_mz</source>
        <translation>最大</translation>
    </message>
</context>
<context>
    <name>ZEL::AutoSaveRing</name>
    <message>
        <source>The auto-save folder %1 could not be made.</source>
        <translation>无法创建自动保存文件夹 %1。</translation>
    </message>
    <message>
        <source>The auto-save could not write %1; the earlier auto-saves are kept.</source>
        <translation>自动保存无法写入 %1，之前的自动保存已保留。</translation>
    </message>
    <message>
        <source>The auto-save was written to %1, but %2 could not be updated.</source>
        <translation>自动保存已写入 %1，但无法更新 %2。</translation>
    </message>
</context>
<context>
    <name>ZEL::BooleanModelsInfo</name>
    <message>
        <source>boolean operation...</source>
        <translation>正在进行布尔运算...</translation>
    </message>
    <message>
        <source>abort</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>The result may have holes.</source>
        <translation>运算结果可能有破洞。</translation>
    </message>
</context>
<context>
    <name>ZEL::CopyModelsDialog</name>
    <message>
        <source>Copies Array</source>
        <translation>阵列复制</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>间距：</translation>
    </message>
    <message>
        <source>Array:</source>
        <translation>数量：</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ZEL::Design::ButtonMenu</name>
    <message>
        <source>modify name</source>
        <translation>修改名称</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>upload to cload</source>
        <translation>上传到云端</translation>
    </message>
    <message>
        <source>enter personal center</source>
        <translation>进入个人中心</translation>
    </message>
</context>
<context>
    <name>ZEL::Design::LinkWidget</name>
    <message>
        <source>Opening your model centre...</source>
        <translation>正在打开您的模型中心...</translation>
    </message>
    <message>
        <source>Save and Upload</source>
        <translation>保存并上传</translation>
    </message>
    <message>
        <source>Please Load Models...</source>
        <translation>请先导入模型...</translation>
    </message>
    <message>
        <source>The design could not be saved.</source>
        <translation>设计未能保存。</translation>
    </message>
    <message>
        <source>Delete the design &quot;%1&quot; and its files?</source>
        <translation>删除设计“%1”及其文件？</translation>
    </message>
    <message>
        <source>The design &quot;%1&quot; could not be deleted: its project file cannot be removed.</source>
        <translation>设计“%1”未能删除：其工程文件无法移除。</translation>
    </message>
    <message>
        <source>The design could not be renamed.</source>
        <translation>设计未能重命名。</translation>
    </message>
    <message>
        <source>The pictures of the design could not be written to %1.</source>
        <translation>设计的图片未能写入 %1。</translation>
    </message>
    <message>
        <source>No web browser could open your model centre.</source>
        <translation>没有网页浏览器可以打开您的个人中心。</translation>
    </message>
</context>
<context>
    <name>ZEL::Design::MyDesign::NameDialog</name>
    <message>
        <source>Transportation</source>
        <translation>交通工具</translation>
    </message>
    <message>
        <source>IndustrialProduct</source>
        <translation>工业产品</translation>
    </message>
    <message>
        <source>Innovation</source>
        <translation>创意</translation>
    </message>
    <message>
        <source>Architecture</source>
        <translation>建筑</translation>
    </message>
    <message>
        <source>Fashion</source>
        <translation>时尚</translation>
    </message>
    <message>
        <source>DailyProduct</source>
        <translation>日用品</translation>
    </message>
    <message>
        <source>Education</source>
        <translation>教育</translation>
    </message>
    <message>
        <source>Person</source>
        <translation>人物</translation>
    </message>
    <message>
        <source>AnimationBase</source>
        <translation>动漫</translation>
    </message>
    <message>
        <source>Creature</source>
        <translation>生物</translation>
    </message>
    <message>
        <source>Give Name</source>
        <translation>命名</translation>
    </message>
    <message>
        <source>Please input Pinyin or English!</source>
        <translation>请输入拼音或英文！</translation>
    </message>
    <message>
        <source>Choose one Pic:</source>
        <translation>选择一张图片：</translation>
    </message>
    <message>
        <source>Choose tags:</source>
        <translation>选择标签：</translation>
    </message>
    <message>
        <source>brief</source>
        <translation>简介</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>A name must not hold &quot;/&quot;, &quot;\&quot; or control characters, nor be &quot;.&quot; or &quot;..&quot;.</source>
        <translation>名称不能包含 &quot;/&quot;、&quot;\&quot; 或控制字符，也不能是 &quot;.&quot; 或 &quot;..&quot;。</translation>
    </message>
    <message>
        <source>exist model with same name!</source>
        <translation>已存在同名模型！</translation>
    </message>
</context>
<context>
    <name>ZEL::Design::MyDesign::UpDialog</name>
    <message>
        <source>Upload Image...</source>
        <translation>正在上传图片...</translation>
    </message>
    <message>
        <source>Upload Error</source>
        <translation>上传错误</translation>
    </message>
    <message>
        <source>File failed!</source>
        <translation>文件上传失败！</translation>
    </message>
    <message>
        <source>Upload Hint</source>
        <translation>上传提示</translation>
    </message>
    <message>
        <source>the number of models in your center is more than ten,please cancel some of them optionally!</source>
        <translation>您的模型中心已超过十个模型，请先删除部分模型！</translation>
    </message>
    <message>
        <source>Upload File...</source>
        <translation>正在上传文件...</translation>
    </message>
    <message>
        <source>Upload Success</source>
        <translation>上传成功</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>成功！</translation>
    </message>
    <message>
        <source>The service has no room for uploads just now. Please try again later.</source>
        <translation>服务器暂时没有空间接收上传，请稍后再试。</translation>
    </message>
    <message>
        <source>Too many of your uploads are waiting on the service. Please try again later.</source>
        <translation>您在服务器上等待发布的上传过多，请稍后再试。</translation>
    </message>
    <message>
        <source>The design&apos;s picture was gone from the service before the design was published. Nothing was published; please upload the design again.</source>
        <translation>设计发布前，其图片已从服务器上移除。未发布任何内容，请重新上传该设计。</translation>
    </message>
    <message>
        <source>The design&apos;s file was gone from the service before the design was published. Nothing was published; please upload the design again.</source>
        <translation>设计发布前，其文件已从服务器上移除。未发布任何内容，请重新上传该设计。</translation>
    </message>
    <message>
        <source>The service did not give this account leave to upload. Please sign in again, then upload the design.</source>
        <translation>服务器未允许此账号上传。请重新登录，然后再上传该设计。</translation>
    </message>
</context>
<context>
    <name>ZEL::NetworkWait</name>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>ZEL::LoginDlg</name>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Login UI</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation>欢迎</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>用户名：</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>Record Password</source>
        <translation>记住密码</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>注册</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>No keyring is available to keep the password.</source>
        <translation>没有可用的密钥环来保存密码。</translation>
    </message>
    <message>
        <source>logining</source>
        <translation>正在登录</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Too many login attempts. Please try again in %1 s.</source>
        <translation>登录尝试次数过多，请在 %1 秒后重试。</translation>
    </message>
    <message>
        <source>name or passward is Wrong!</source>
        <translation>用户名或密码错误！</translation>
    </message>
    <message>
        <source>The keyring did not take the password of %1; it will be asked for at the next sign-in.</source>
        <translation>密钥环未能保存 %1 的密码，下次登录时需要重新输入。</translation>
    </message>
    <message>
        <source>No web browser could open the registration page. Its address is:</source>
        <translation>没有网页浏览器可以打开注册页面。注册页面的地址是：</translation>
    </message>
</context>
<context>
    <name>ZEL::MainWindow</name>
    <message>
        <source>TARVO</source>
        <translation>TARVO</translation>
    </message>
    <message>
        <source>Design</source>
        <translation>设计</translation>
    </message>
    <message>
        <source> WareHouse</source>
        <translation> 模型库</translation>
    </message>
    <message>
        <source>3DPrint</source>
        <translation>3D打印</translation>
    </message>
    <message>
        <source>Import Model...</source>
        <translation>导入模型...</translation>
    </message>
    <message>
        <source>open tooltip</source>
        <translation>导入模型文件</translation>
    </message>
    <message>
        <source>Export Model...</source>
        <translation>导出模型...</translation>
    </message>
    <message>
        <source>save tooltip</source>
        <translation>导出模型文件</translation>
    </message>
    <message>
        <source>WorkPlane</source>
        <translation>工作平面</translation>
    </message>
    <message>
        <source>Coordinator</source>
        <translation>坐标轴</translation>
    </message>
    <message>
        <source>FeatureEdge</source>
        <translation>特征边</translation>
    </message>
    <message>
        <source>menu</source>
        <translation>菜单</translation>
    </message>
    <message>
        <source>show menu</source>
        <translation>显示菜单</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>undo tooltip</source>
        <translation>撤销上一步操作 (Ctrl+Z)</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>redo tooltip</source>
        <translation>重做上一步操作 (Ctrl+Y)</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>move tooltip</source>
        <translation>输入数值移动选中的模型</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>rotate tooltip</source>
        <translation>输入角度旋转选中的模型</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>scale tooltip</source>
        <translation>输入比例缩放选中的模型</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>copy tooltip</source>
        <translation>阵列复制选中的模型</translation>
    </message>
    <message>
        <source>Symmetrize</source>
        <translation>镜像</translation>
    </message>
    <message>
        <source>symmetrize tooltip</source>
        <translation>镜像复制选中的模型</translation>
    </message>
    <message>
        <source>Advanced Align</source>
        <translation>高级对齐</translation>
    </message>
    <message>
        <source>advance tooltip</source>
        <translation>将选中的模型按参数对齐到另一个模型</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>remove all</source>
        <translation>全部删除</translation>
    </message>
    <message>
        <source>Union</source>
        <translation>合并</translation>
    </message>
    <message>
        <source>Substruct</source>
        <translation>相减</translation>
    </message>
    <message>
        <source>Intersection</source>
        <translation>相交</translation>
    </message>
    <message>
        <source>Click to do Boolean Operation to Selected models, Substract require hole Model</source>
        <translation>对选中的模型进行布尔运算，相减需要洞模型</translation>
    </message>
    <message>
        <source>Boolean-Minus</source>
        <translation>布尔减</translation>
    </message>
    <message>
        <source>Minus, after click please select one or More models</source>
        <translation>布尔减：点击后请选择一个或多个模型</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>组合</translation>
    </message>
    <message>
        <source>G</source>
        <translation>组合 (G)</translation>
    </message>
    <message>
        <source>UnGroup</source>
        <translation>取消组合</translation>
    </message>
    <message>
        <source>Totally UnGroup</source>
        <translation>完全取消组合</translation>
    </message>
    <message>
        <source>Shift + G</source>
        <translation>取消组合 (Shift + G)</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>color tooltip</source>
        <translation>修改选中模型的颜色</translation>
    </message>
    <message>
        <source>Hole</source>
        <translation>洞</translation>
    </message>
    <message>
        <source>hole tooltip</source>
        <translation>把选中的模型设为洞 (H)</translation>
    </message>
    <message>
        <source>tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>userInfo</source>
        <translation>用户信息</translation>
    </message>
    <message>
        <source>feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>auto saved</source>
        <translation>自动保存</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Show Help</source>
        <translation>显示帮助</translation>
    </message>
    <message>
        <source>ABout TARVO</source>
        <translation>关于 TARVO</translation>
    </message>
    <message>
        <source>clear memory</source>
        <translation>清理内存</translation>
    </message>
    <message>
        <source>load models...</source>
        <translation>正在加载模型...</translation>
    </message>
    <message>
        <source>abort</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>boolean operation...</source>
        <translation>正在进行布尔运算...</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The models could not be saved to %1.</source>
        <translation>无法将模型保存到 %1。</translation>
    </message>
    <message>
        <source>Please Load Models...</source>
        <translation>请先导入模型...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Do you want to save all?</source>
        <translation>是否保存全部模型？</translation>
    </message>
    <message>
        <source>Cancel,Only save selected</source>
        <translation>否，仅保存选中的模型</translation>
    </message>
    <message>
        <source>year</source>
        <translation>年</translation>
    </message>
    <message>
        <source>month</source>
        <translation>月</translation>
    </message>
    <message>
        <source>day</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Do you want to save  Models before closing the window?</source>
        <translation>关闭窗口前是否保存模型？</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>TARVO is made by the TARVO team.</source>
        <translation>TARVO 由 TARVO 团队开发。</translation>
    </message>
    <message>
        <source>follow:</source>
        <translation>关注：</translation>
    </message>
    <message>
        <source>About TARVO</source>
        <translation>关于 TARVO</translation>
    </message>
    <message numerus="yes">
        <source>%n hole model(s) left out of %1: holes cut other models and are not printed.</source>
        <translation>
            <numerusform>%1 中略去了 %n 个孔洞模型：孔洞用于切割其他模型，不会被打印。</numerusform>
        </translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>These files of the program could not be opened:</source>
        <translation>无法打开程序的以下文件：</translation>
    </message>
    <message>
        <source>No web browser could open the help. Its address is:</source>
        <translation>没有网页浏览器可以打开帮助。帮助的地址是：</translation>
    </message>
</context>
<context>
    <name>ZEL::MainwindowTitleBar</name>
    <message>
        <source>KORVI</source>
        <translation>KORVI</translation>
    </message>
    <message>
        <source>EDU Version</source>
        <translation> 教育版</translation>
    </message>
    <message>
        <source>current login user</source>
        <translation>当前用户：</translation>
    </message>
</context>
<context>
    <name>ZEL::MeshFileWriter</name>
    <message>
        <source>the file type is not a mesh format</source>
        <translation>该文件类型不是网格格式</translation>
    </message>
    <message>
        <source>the mesh could not be encoded</source>
        <translation>无法编码该网格</translation>
    </message>
    <message>
        <source>the mesh is too large for one file</source>
        <translation>网格太大，无法写入一个文件</translation>
    </message>
</context>
<context>
    <name>ZEL::OperationManager</name>
    <message>
        <source>Hint</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>中心</translation>
    </message>
    <message>
        <source>please select moving object!</source>
        <translation>请选择要移动的模型！</translation>
    </message>
    <message>
        <source>Selected valid Model List is Empty!</source>
        <translation>没有选中有效的模型！</translation>
    </message>
    <message>
        <source>At least a solid model is required</source>
        <translation>至少需要一个实体模型</translation>
    </message>
    <message>
        <source>there are at least two selected models</source>
        <translation>至少需要选中两个模型</translation>
    </message>
    <message>
        <source>unkown boolean type</source>
        <translation>未知的布尔运算类型</translation>
    </message>
    <message>
        <source>hole model is not permitted</source>
        <translation>不允许使用洞模型</translation>
    </message>
    <message>
        <source>At least a hole model is required</source>
        <translation>至少需要一个洞模型</translation>
    </message>
    <message>
        <source>boolean operation failed</source>
        <translation>布尔运算失败</translation>
    </message>
</context>
<context>
    <name>ZEL::PresetsWidget</name>
    <message>
        <source>Box</source>
        <translation>立方体</translation>
    </message>
    <message>
        <source>Cylinder</source>
        <translation>圆柱</translation>
    </message>
    <message>
        <source>Pyramid</source>
        <translation>四棱锥</translation>
    </message>
    <message>
        <source>Roof</source>
        <translation>屋顶</translation>
    </message>
    <message>
        <source>Round Roof</source>
        <translation>圆屋顶</translation>
    </message>
    <message>
        <source>Sphere</source>
        <translation>球体</translation>
    </message>
    <message>
        <source>Wedge</source>
        <translation>楔形</translation>
    </message>
    <message>
        <source>Cone</source>
        <translation>圆锥</translation>
    </message>
    <message>
        <source>Hexagonal Prism</source>
        <translation>六棱柱</translation>
    </message>
    <message>
        <source>Parabloid</source>
        <translation>抛物面</translation>
    </message>
    <message>
        <source>Torus thin</source>
        <translation>细圆环</translation>
    </message>
    <message>
        <source>Torus</source>
        <translation>圆环</translation>
    </message>
    <message>
        <source>Tube thin</source>
        <translation>细圆管</translation>
    </message>
    <message>
        <source>Tube</source>
        <translation>圆管</translation>
    </message>
    <message>
        <source>plus</source>
        <translation>加号</translation>
    </message>
    <message>
        <source>minus</source>
        <translation>减号</translation>
    </message>
    <message>
        <source>multiple</source>
        <translation>乘号</translation>
    </message>
    <message>
        <source>division</source>
        <translation>除号</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>等号</translation>
    </message>
    <message>
        <source>Dice</source>
        <translation>骰子</translation>
    </message>
    <message>
        <source>Diamond</source>
        <translation>钻石</translation>
    </message>
    <message>
        <source>Star</source>
        <translation>星形</translation>
    </message>
    <message>
        <source>Heart</source>
        <translation>心形</translation>
    </message>
    <message>
        <source>PenHead</source>
        <translation>笔头</translation>
    </message>
    <message>
        <source>Round Cube</source>
        <translation>圆角立方体</translation>
    </message>
    <message>
        <source>Round Cylinder</source>
        <translation>圆角圆柱</translation>
    </message>
    <message>
        <source>Round Role</source>
        <translation>圆角滚轴</translation>
    </message>
</context>
<context>
    <name>ZEL::SaveDialog</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 已存在。
要替换它吗？</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>ZEL::SceneGLWidgets</name>
    <message>
        <source>rotate view direction up</source>
        <translation>向上旋转视角</translation>
    </message>
    <message>
        <source>rotate view direction down</source>
        <translation>向下旋转视角</translation>
    </message>
    <message>
        <source>rotate view direction left</source>
        <translation>向左旋转视角</translation>
    </message>
    <message>
        <source>rotate view direction right</source>
        <translation>向右旋转视角</translation>
    </message>
    <message>
        <source>reset to default view direction</source>
        <translation>恢复默认视角</translation>
    </message>
    <message>
        <source>align</source>
        <translation>对齐</translation>
    </message>
    <message>
        <source>move lay down</source>
        <translation>平移放到底面</translation>
    </message>
    <message>
        <source>rotate lay down</source>
        <translation>旋转平放到底面</translation>
    </message>
    <message>
        <source>get camera close to the target point</source>
        <translation>拉近视角</translation>
    </message>
    <message>
        <source>get camera far away from the target point</source>
        <translation>拉远视角</translation>
    </message>
    <message>
        <source>get camara focused on seleted models</source>
        <translation>聚焦到选中的模型</translation>
    </message>
</context>
<context>
    <name>ZEL::SidebarToolBox</name>
    <message>
        <source>bmesh tooltip</source>
        <translation>球体骨架建模</translation>
    </message>
    <message>
        <source>polycube tooltip</source>
        <translation>方块笼建模</translation>
    </message>
    <message>
        <source>3D text</source>
        <translation>3D文字</translation>
    </message>
    <message>
        <source>rotate models</source>
        <translation>旋转体</translation>
    </message>
    <message>
        <source>relief modles</source>
        <translation>浮雕</translation>
    </message>
    <message>
        <source>2d to 3d</source>
        <translation>二维转三维</translation>
    </message>
</context>
<context>
    <name>ZEL::Support</name>
    <message>
        <source>Support generation was stopped.</source>
        <translation>支撑生成已停止。</translation>
    </message>
    <message>
        <source>The model to support has no faces.</source>
        <translation>要支撑的模型没有面。</translation>
    </message>
    <message>
        <source>The model to support cannot be read.</source>
        <translation>无法读取要支撑的模型。</translation>
    </message>
    <message>
        <source>The support file cannot be written: %1</source>
        <translation>无法写入支撑文件：%1</translation>
    </message>
</context>
<context>
    <name>ZEL::SupportDialog</name>
    <message>
        <source>Generating supports</source>
        <translation>正在生成支撑</translation>
    </message>
</context>
<context>
    <name>ZEL::SupportGeneratorThread</name>
    <message>
        <source>The selected models could not be written for the support generator.</source>
        <translation>无法为支撑生成器写出所选模型。</translation>
    </message>
</context>
<context>
    <name>ZEL::SymmetrizeModelDialog</name>
    <message>
        <source>XY</source>
        <translation>XY</translation>
    </message>
    <message>
        <source>ZX</source>
        <translation>ZX</translation>
    </message>
    <message>
        <source>YZ</source>
        <translation>YZ</translation>
    </message>
    <message>
        <source>Symmetrize</source>
        <translation>镜像</translation>
    </message>
    <message>
        <source>parallel to plane:</source>
        <translation>平行于平面：</translation>
    </message>
    <message>
        <source>distance to model center</source>
        <translation>到模型中心的距离</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ZEL::Warehouse::ModelInfoButton</name>
    <message>
        <source>Name: </source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>Status: </source>
        <translation>状态：</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Size: </source>
        <translation>大小：</translation>
    </message>
    <message>
        <source>Date: </source>
        <translation>日期：</translation>
    </message>
    <message>
        <source>1 year ago</source>
        <translation>一年前</translation>
    </message>
</context>
<context>
    <name>ZEL::Warehouse::ModelsWidget</name>
    <message>
        <source>UpdateModel</source>
        <translation>更新模型</translation>
    </message>
    <message>
        <source>UpdateList</source>
        <translation>更新列表</translation>
    </message>
    <message>
        <source>UpdateAll</source>
        <translation>全部更新</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>An update is being installed into %1. Start TARVO again when it has finished.</source>
        <translation>正在向 %1 安装更新。请在安装完成后重新启动 TARVO。</translation>
    </message>
    <message>
        <source>An update of %1 was cut short and cannot be finished: the folder cannot be written. Start TARVO once as the folder&apos;s owner.</source>
        <translation>%1 的更新中途中断，无法完成：该文件夹无法写入。请以该文件夹所有者的身份启动一次 TARVO。</translation>
    </message>
    <message>
        <source>TARVO cannot start</source>
        <translation>TARVO 无法启动</translation>
    </message>
    <message>
        <source>Another account (%2) is installing an update into %1. Start TARVO again when it has finished.</source>
        <translation>另一个帐户（%2）正在向 %1 安装更新。请在其完成后重新启动 TARVO。</translation>
    </message>
    <message>
        <source>An update of %1 was cut short and cannot be finished: its lock file %2 was left by the account %3, which is not updating it now. Starting TARVO once as %3 finishes it.</source>
        <translation>%1 的更新中途中断，无法完成：其锁文件 %2 是帐户 %3 留下的，该帐户当前未在更新。以 %3 的身份启动一次 TARVO 即可完成它。</translation>
    </message>
    <message>
        <source>An update of %1 is unfinished and its lock file %2 belongs to the account %3, which may still be installing it. Start TARVO again when it has finished.</source>
        <translation>%1 的更新尚未完成，其锁文件 %2 属于帐户 %3，该帐户可能仍在安装。请在其完成后重新启动 TARVO。</translation>
    </message>
    <message>
        <source>An update of %1 was cut short and cannot be finished: the lock file %2 is a link, a folder or a file others may open. Remove that file and start TARVO again.</source>
        <translation>%1 的更新中途中断，无法完成：锁文件 %2 是链接、文件夹或其他人可以打开的文件。请删除该文件后重新启动 TARVO。</translation>
    </message>
</context>
</TS>
