<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ZEL::TextPlugin</name>
    <message>
        <location filename="TextPlugin.cpp" line="62"/>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <location filename="TextPlugin.cpp" line="95"/>
        <source>The stored text design cannot be read.</source>
        <translation>无法读取保存的文字设计。</translation>
    </message>
</context>
<context>
    <name>ZEL::Trelsim::InputTextDialog</name>
    <message>
        <location filename="text/InputTextDialog.cpp" line="65"/>
        <source>ziti</source>
        <translation>字体</translation>
    </message>
    <message>
        <location filename="text/InputTextDialog.cpp" line="91"/>
        <source>Font Size</source>
        <translation>字号</translation>
    </message>
    <message>
        <location filename="text/InputTextDialog.cpp" line="98"/>
        <source>Thick(mm)</source>
        <translation>厚度(mm)</translation>
    </message>
    <message>
        <location filename="text/InputTextDialog.cpp" line="119"/>
        <source>Normal</source>
        <translation>普通</translation>
    </message>
    <message>
        <location filename="text/InputTextDialog.cpp" line="120"/>
        <source>Straight Circle</source>
        <translation>立环</translation>
    </message>
    <message>
        <location filename="text/InputTextDialog.cpp" line="121"/>
        <source>Lay Circle</source>
        <translation>平环</translation>
    </message>
    <message>
        <location filename="text/InputTextDialog.cpp" line="122"/>
        <source>Trelsim</source>
        <translation>笔身</translation>
    </message>
    <message>
        <location filename="text/InputTextDialog.cpp" line="139"/>
        <source>Outer</source>
        <translation>外侧</translation>
    </message>
    <message>
        <location filename="text/InputTextDialog.cpp" line="140"/>
        <source>Inner</source>
        <translation>内侧</translation>
    </message>
    <message>
        <location filename="text/InputTextDialog.cpp" line="167"/>
        <source>Radius</source>
        <translation>半径</translation>
    </message>
    <message>
        <location filename="text/InputTextDialog.cpp" line="168"/>
        <source>Arc</source>
        <translation>弧度</translation>
    </message>

    <message>
        <location filename="text/LetteringMessage.cpp" line="24"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="text/TextLayouts.cpp" line="92"/>
        <source>The text is too long to be made into a model. Please shorten it.</source>
        <translation>文字太长，无法生成模型。请缩短文字。</translation>
    </message>
    <message>
        <location filename="text/TextLayouts.cpp" line="108"/>
        <source>The pen body file %1 is missing or cannot be read.</source>
        <translation>笔身文件 %1 不存在或无法读取。</translation>
    </message>
</context>
</TS>
