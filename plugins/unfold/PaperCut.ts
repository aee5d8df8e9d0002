<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
    <name>ZEL::PaperCutMainWindow</name>
    <message>
        <source>PaperCut</source>
        <translation>纸模</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>cube</source>
        <translation>立方体</translation>
    </message>
    <message>
        <source>cylinder</source>
        <translation>圆柱</translation>
    </message>
    <message>
        <source>parimid</source>
        <translation>棱锥</translation>
    </message>
    <message>
        <source>halfcylinder</source>
        <translation>半圆柱</translation>
    </message>
    <message>
        <source>hexbeam</source>
        <translation>六棱柱</translation>
    </message>
    <message>
        <source>probala</source>
        <translation>抛物面</translation>
    </message>
    <message>
        <source>circletube</source>
        <translation>圆管</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Expand</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Import Model...</source>
        <translation>导入模型...</translation>
    </message>
    <message>
        <source>Save Pic</source>
        <translation>保存图片</translation>
    </message>
    <message>
        <source>Could not save %1.</source>
        <translation>无法保存 %1。</translation>
    </message>
    <message>
        <source>Could not print to %1.</source>
        <translation>无法打印到 %1。</translation>
    </message>
</context>
<context>
    <name>ZEL::Plugins::PaperCutPlugin</name>
    <message>
        <source> PaperCut</source>
        <translation> 纸模</translation>
    </message>
</context>
</TS>
