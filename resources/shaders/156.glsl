// Pixelation into blocks.
uniform sampler2D base_texture;
uniform vec2 block_size;
uniform float block_ratio;
varying vec2 p_textureCoord;
varying vec4 p_color;

void main() {
    vec2 uv = floor(p_textureCoord * block_size) / block_size;
    gl_FragColor = texture2D(base_texture, uv) * p_color;
}
