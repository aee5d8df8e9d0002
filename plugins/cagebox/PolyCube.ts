<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ZEL::CageModeling::CageModelingWidget</name>
    <message>
        <source>PolyCube</source>
        <translation>方块笼</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ZEL::CageModeling::DesignFile</name>
    <message>
        <source>The design file %1 could not be created: %2</source>
        <translation type="vanished">无法创建设计文件 %1：%2</translation>
    </message>
    <message>
        <source>The design file %1 could not be written: %2</source>
        <translation>无法写入设计文件 %1：%2</translation>
    </message>
    <message>
        <source>The design file %1 could not be opened: %2</source>
        <translation>无法打开设计文件 %1：%2</translation>
    </message>
    <message>
        <source>The design file %1 could not be read: %2</source>
        <translation type="vanished">无法读取设计文件 %1：%2</translation>
    </message>
    <message>
        <source>%1 is not a cage design file.</source>
        <translation>%1 不是框架设计文件。</translation>
    </message>
    <message>
        <source>The design file %1 is %2, larger than any design made here (%3 at most).</source>
        <translation>设计文件 %1 的大小为 %2，超过了这里做出的任何设计（最多 %3）。</translation>
    </message>
    <message>
        <source>The design file %1 has more than %2 steps, more than any design made here; it was not loaded.</source>
        <translation>设计文件 %1 的步骤超过 %2 步，多于这里做出的任何设计；未载入该文件。</translation>
    </message>
</context>
<context>
    <name>ZEL::CageModeling::RulerDialog</name>
    <message>
        <source>selected points</source>
        <translation>选中的点</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <source>XY</source>
        <translation>XY</translation>
    </message>
    <message>
        <source>YZ</source>
        <translation>YZ</translation>
    </message>
    <message>
        <source>XZ</source>
        <translation>XZ</translation>
    </message>
    <message>
        <source>clear data</source>
        <translation>清除数据</translation>
    </message>
</context>
<context>
    <name>ZEL::CageModeling::SideBarWidget</name>
    <message>
        <source>Select Face</source>
        <translation>选面</translation>
    </message>
    <message>
        <source>face tooltip</source>
        <translation>选择网格的面</translation>
    </message>
    <message>
        <source>Select Edge</source>
        <translation>选边</translation>
    </message>
    <message>
        <source>edge tooltip</source>
        <translation>选择网格的边</translation>
    </message>
    <message>
        <source>Select Vertex</source>
        <translation>选点</translation>
    </message>
    <message>
        <source>vertex tooltip</source>
        <translation>选择网格的顶点</translation>
    </message>
</context>
<context>
    <name>ZEL::CageModeling::ToolBarWidget</name>
    <message>
        <source>new design</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>new design tooltip</source>
        <translation>从立方体、球体或圆柱体开始新的设计</translation>
    </message>
    <message>
        <source>Cube</source>
        <translation>立方体</translation>
    </message>
    <message>
        <source>Sphere</source>
        <translation>球体</translation>
    </message>
    <message>
        <source>Cylinder</source>
        <translation>圆柱体</translation>
    </message>
    <message>
        <source>load design</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Load Design tooltip</source>
        <translation>打开保存的设计</translation>
    </message>
    <message>
        <source>save design</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>save tooltip</source>
        <translation>保存当前设计</translation>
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
        <translation>重做撤销的操作</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>回放</translation>
    </message>
    <message>
        <source>replay tooltip</source>
        <translation>逐步回放设计过程</translation>
    </message>
    <message>
        <source>Extrude</source>
        <translation>挤出</translation>
    </message>
    <message>
        <source>extrude tooltip</source>
        <translation>选择一个面并拖动，将其挤出</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>translate tooltip</source>
        <translation>沿坐标轴移动面、边或点</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>平滑</translation>
    </message>
    <message>
        <source>Smooth tooltip</source>
        <translation>设置面、边或点为尖锐或平滑</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>分割</translation>
    </message>
    <message>
        <source>Split tooltip</source>
        <translation>分割面、边或点</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>合并</translation>
    </message>
    <message>
        <source>Merge tooltip</source>
        <translation>合并边或点</translation>
    </message>
    <message>
        <source>Ruler</source>
        <translation>标尺</translation>
    </message>
    <message>
        <source>Ruler tooltip</source>
        <translation>测量两个元素之间的距离</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>free</source>
        <translation>自由</translation>
    </message>
    <message>
        <source>successively select two points on different edges from the same face</source>
        <translation>在同一个面的不同边上依次选择两个点</translation>
    </message>
    <message>
        <source>split_method</source>
        <translation>分割方式</translation>
    </message>
    <message>
        <source>adsorb</source>
        <translation>吸附</translation>
    </message>
    <message>
        <source>halve</source>
        <translation>二等分</translation>
    </message>
    <message>
        <source>trisect</source>
        <translation>三等分</translation>
    </message>
    <message>
        <source>quarter</source>
        <translation>四等分</translation>
    </message>
    <message>
        <source>split ratio</source>
        <translation>分割比例</translation>
    </message>
    <message>
        <source>distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <source>count</source>
        <translation>细分次数</translation>
    </message>
    <message>
        <source>Smart</source>
        <translation>智能</translation>
    </message>
    <message>
        <source>Sharp</source>
        <translation>尖锐</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Init Size</source>
        <translation>初始尺寸</translation>
    </message>
    <message>
        <source>Init Cage Size:</source>
        <translation>初始尺寸：</translation>
    </message>
    <message>
        <source>PolyCube</source>
        <translation>方块笼</translation>
    </message>
    <message>
        <source>Load Design</source>
        <translation>加载设计</translation>
    </message>
    <message>
        <source>model(*.txt)</source>
        <translation>模型(*.txt)</translation>
    </message>
    <message numerus="yes">
        <source>%n step(s) of the design did not fit the cage and were left out.</source>
        <translation>
            <numerusform>设计中有 %n 步与框架不符，已略过。</numerusform>
        </translation>
    </message>
    <message>
        <source>Save Design</source>
        <translation>保存设计</translation>
    </message>
    <message>
        <source>The picture %1 could not be written.</source>
        <translation>无法写入图片 %1。</translation>
    </message>
    <message>
        <source>Write Mesh</source>
        <translation>导出网格</translation>
    </message>
    <message>
        <source>Meshes (*.obj)</source>
        <translation>网格 (*.obj)</translation>
    </message>
</context>
<context>
    <name>ZEL::ObjText</name>
    <message>
        <source>The mesh file %1 could not be written: %2</source>
        <translation>无法写入网格文件 %1：%2</translation>
    </message>
</context>
<context>
    <name>ZEL::SceneGraph::CageModelingNode</name>
    <message>
        <source>CageModelingNode</source>
        <translation>多边形建模</translation>
    </message>
</context>
<context>
    <name>ZEL::Trelsim::PolycubePlugin</name>
    <message>
        <source>PolyCube</source>
        <translation>方块笼</translation>
    </message>
    <message>
        <source>The cage design could not be made.</source>
        <translation>无法生成该设计。</translation>
    </message>
    <message>
        <source>TARVO</source>
        <translation>TARVO</translation>
    </message>
    <message>
        <source>Part of the stored design could not be restored: %1 line(s) were not understood and %2 step(s) did not fit the design.</source>
        <translation>保存的设计有部分内容无法恢复：%1 行无法识别，%2 个步骤与设计不符。</translation>
    </message>
    <message>
        <source>The stored design has more than %1 steps, more than any design made here; it cannot be edited.</source>
        <translation>保存的设计超过 %1 步，多于这里做出的任何设计；无法编辑。</translation>
    </message>
</context>
</TS>
