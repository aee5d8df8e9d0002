<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ZEL::Plugins::ImageModelDesignWidget</name>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>载入图片</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>宽度:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>高度:</translation>
    </message>
    <message>
        <source>Depth:</source>
        <translation>深度:</translation>
    </message>
    <message>
        <source>Base:</source>
        <translation>底座:</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Base Model</source>
        <translation>基础模型</translation>
    </message>
    <message>
        <source>Plane</source>
        <translation>平面</translation>
    </message>
    <message>
        <source>Cylinder</source>
        <translation>圆柱</translation>
    </message>
    <message>
        <source>Dark Height</source>
        <translation>深色高度</translation>
    </message>
    <message>
        <source>Darker-Higher</source>
        <translation>深色更高</translation>
    </message>
    <message>
        <source>Darker-Lower</source>
        <translation>深色更低</translation>
    </message>
    <message>
        <source>Relief Face</source>
        <translation>浮雕面</translation>
    </message>
    <message>
        <source>Top Face</source>
        <translation>顶面</translation>
    </message>
    <message>
        <source>Bottom Face</source>
        <translation>底面</translation>
    </message>
    <message>
        <source>Smooth Degree</source>
        <translation>平滑程度</translation>
    </message>
    <message>
        <source>No Smooth</source>
        <translation>不平滑</translation>
    </message>
    <message>
        <source>Light Smooth</source>
        <translation>轻度平滑</translation>
    </message>
    <message>
        <source>Heavy Smmoth</source>
        <translation>重度平滑</translation>
    </message>
    <message>
        <source>~</source>
        <translation>~</translation>
    </message>
    <message>
        <source>Read Images</source>
        <translation>读取图片</translation>
    </message>
    <message>
        <source>Images(*.jpg *.png *.bmp)</source>
        <translation>图片(*.jpg *.png *.bmp)</translation>
    </message>
    <message>
        <source>The picture is too large: %1 x %2 pixels, more than %3 million.</source>
        <translation>图片太大：%1 x %2 像素，超过 %3 百万像素。</translation>
    </message>
    <message>
        <source>Too Narrow Picture!</source>
        <translation>图片太窄！</translation>
    </message>
    <message>
        <source>Too small width!</source>
        <translation>宽度太小！</translation>
    </message>
    <message>
        <source>Too small height!</source>
        <translation>高度太小！</translation>
    </message>
    <message>
        <source>Too small depth!</source>
        <translation>深度太小！</translation>
    </message>
    <message>
        <source>Too small base!</source>
        <translation>底座太薄！</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The picture is too large: %1 x %2 pixels; its width and its height may be at most %3 pixels each.</source>
        <translation>图片太大：%1 x %2 像素；其宽度和高度各自最多为 %3 像素。</translation>
    </message>
</context>
<context>
    <name>ZEL::Plugins::ReliefPlugin</name>
    <message>
        <source>Relief</source>
        <translation>浮雕</translation>
    </message>
</context>
</TS>
