<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ZEL::BMesh::BMeshWidget</name>
    <message>
        <source>BMesh</source>
        <translation>球网格</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>new tooltip</source>
        <translation>新建一个骨架</translation>
    </message>
    <message>
        <source>SaveMesh</source>
        <translation>保存网格</translation>
    </message>
    <message>
        <source>save tooltip</source>
        <translation>生成网格并保存为 OBJ 文件</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>undo tooltip</source>
        <translation>撤销上一步操作</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>回放</translation>
    </message>
    <message>
        <source>redo tooltip</source>
        <translation>逐步回放建模过程</translation>
    </message>
    <message>
        <source>Symmetry</source>
        <translation>对称</translation>
    </message>
    <message>
        <source>symmetry tooltip</source>
        <translation>打开或关闭对称</translation>
    </message>
    <message>
        <source>Add(Q)</source>
        <translation>添加(Q)</translation>
    </message>
    <message>
        <source>add tooltip</source>
        <translation>从所选球拖出新球</translation>
    </message>
    <message>
        <source>Move(W)</source>
        <translation>移动(W)</translation>
    </message>
    <message>
        <source>move tooltip</source>
        <translation>拖动所选球</translation>
    </message>
    <message>
        <source>Scale(E)</source>
        <translation>缩放(E)</translation>
    </message>
    <message>
        <source>scale tooltip</source>
        <translation>上下拖动以缩放所选球</translation>
    </message>
    <message>
        <source>Select(R)</source>
        <translation>选择(R)</translation>
    </message>
    <message>
        <source>Select a Node to set it as a Symmetry Root</source>
        <translation>选择一个球作为对称根</translation>
    </message>
    <message>
        <source>New Project</source>
        <translation>新建项目</translation>
    </message>
    <message>
        <source>Do you confirm to new a project?</source>
        <translation>确定要新建项目吗？</translation>
    </message>
    <message>
        <source>There is not enough memory to build the surface of this skeleton.</source>
        <translation>内存不足，无法生成此骨架的表面。</translation>
    </message>
    <message>
        <source>The skeleton gives no surface to build.</source>
        <translation>此骨架无法生成表面。</translation>
    </message>
    <message>
        <source>The skeleton is large: the surface was built with a coarser grid (cell %1) to stay within memory.</source>
        <translation>骨架较大：为节省内存，表面使用了较粗的网格（单元 %1）生成。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The skeleton has too many balls, or edges too long for the size of its balls: its surface would take too long to build. Use fewer balls, bring them closer together or make them larger.</source>
        <translation>骨架的球太多，或边相对于球的大小过长：生成其表面耗时过久。请减少球的数量、将球移近或把球放大。</translation>
    </message>
    <message>
        <source>Save Mesh</source>
        <translation>保存网格</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>错误！</translation>
    </message>
    <message>
        <source>Please Generate Mesh First!</source>
        <translation>请先生成网格！</translation>
    </message>
    <message>
        <source>Succesful!</source>
        <translation>成功！</translation>
    </message>
</context>
<context>
    <name>ZEL::BMesh::OperationManager</name>
    <message>
        <source>Symmetry:On</source>
        <translation>对称:开</translation>
    </message>
    <message>
        <source>View:Front</source>
        <translation>视图:前</translation>
    </message>
    <message>
        <source>Operation: Add Node</source>
        <translation>操作: 添加球</translation>
    </message>
    <message>
        <source>Operation: Move Node</source>
        <translation>操作: 移动球</translation>
    </message>
    <message>
        <source>Operation: Scale Node</source>
        <translation>操作: 缩放球</translation>
    </message>
    <message>
        <source>Operation: Set Symmetry Root</source>
        <translation>操作: 设置对称根</translation>
    </message>
    <message>
        <source>View:Back</source>
        <translation>视图:后</translation>
    </message>
    <message>
        <source>View:Left</source>
        <translation>视图:左</translation>
    </message>
    <message>
        <source>View:Right</source>
        <translation>视图:右</translation>
    </message>
    <message>
        <source>View:Top</source>
        <translation>视图:顶</translation>
    </message>
    <message>
        <source>View:Bottom</source>
        <translation>视图:底</translation>
    </message>
    <message>
        <source>Symmetry:Off</source>
        <translation>对称:关</translation>
    </message>
</context>
<context>
    <name>ZEL::BMeshSectionPlguin</name>
    <message>
        <source>TARVO</source>
        <translation>TARVO</translation>
    </message>
    <message>
        <source>Ball Mesh</source>
        <translation>球网格</translation>
    </message>
    <message>
        <source>The stored design cannot be read.</source>
        <translation>无法读取保存的设计。</translation>
    </message>
</context>
</TS>
